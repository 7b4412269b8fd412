# SPDX-License-Identifier: MIT
# The documents every package carries for a user who has no clone: the README, the adapter's
# guide, the extended commands' protocol, the line log's format, the guided test's steps and report, and the wiring picture, with the screenshots the README
# shows. The .deb keeps them under /usr/share/doc/psxpad as the source tree lays them out, so that
# their links to each other hold; the Windows packages carry them as text files
# (WindowsDeploy.cmake). The programs' --help names where they are (psxpad_documents.h).
# Where the Debian package puts everything (CPACK_PACKAGING_INSTALL_PREFIX).
set(PSXPAD_PACKAGE_PREFIX /usr)
set(PSXPAD_DOCUMENTS
    ${PROJECT_SOURCE_DIR}/README.md
    ${PROJECT_SOURCE_DIR}/docs/adapter.md
    ${PROJECT_SOURCE_DIR}/docs/protocol.md
    ${PROJECT_SOURCE_DIR}/docs/line-log.md
    ${PROJECT_SOURCE_DIR}/docs/diagnosis.md
    ${PROJECT_SOURCE_DIR}/docs/adapter-wiring.svg)
file(GLOB psxpad_screenshot_files ${PROJECT_SOURCE_DIR}/docs/screenshots/*.png)

if(WIN32)
    # Beside the programs, in the folder the zip unpacks or the installer fills.
    set(PSXPAD_README_INSTALLED "README.txt beside psxpad.exe")
    set(PSXPAD_PROTOCOL_INSTALLED "docs\\\\protocol.txt beside psxpad-cli.exe")
else()
    set(psxpad_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})
    # The Debian package installs into /usr whatever prefix the build had (Packaging.cmake), and
    # scripts/package builds with the default one; a prefix given on purpose is where they go.
    if(CMAKE_INSTALL_PREFIX STREQUAL "/usr/local")
        set(psxpad_doc_prefix ${PSXPAD_PACKAGE_PREFIX})
    else()
        set(psxpad_doc_prefix ${CMAKE_INSTALL_PREFIX})
    endif()
    if(IS_ABSOLUTE "${CMAKE_INSTALL_DATADIR}")
        set(psxpad_full_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})
    else()
        set(psxpad_full_doc_dir ${psxpad_doc_prefix}/${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})
    endif()
    # For the man pages (docs/man), which name both folders.
    set(PSXPAD_DOC_DIR_INSTALLED ${psxpad_full_doc_dir})
    string(REGEX REPLACE "/doc/${PROJECT_NAME}$" "/${PROJECT_NAME}" PSXPAD_DATA_DIR_INSTALLED
        "${psxpad_full_doc_dir}")
    set(PSXPAD_README_INSTALLED "${psxpad_full_doc_dir}/README.md")
    set(PSXPAD_PROTOCOL_INSTALLED "${psxpad_full_doc_dir}/docs/protocol.md")
    install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${psxpad_doc_dir})
    install(FILES ${PROJECT_SOURCE_DIR}/docs/adapter.md ${PROJECT_SOURCE_DIR}/docs/protocol.md
                  ${PROJECT_SOURCE_DIR}/docs/line-log.md ${PROJECT_SOURCE_DIR}/docs/diagnosis.md
                  ${PROJECT_SOURCE_DIR}/docs/adapter-wiring.svg
            DESTINATION ${psxpad_doc_dir}/docs)
    install(FILES ${psxpad_screenshot_files} DESTINATION ${psxpad_doc_dir}/docs/screenshots)
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/psxpad_documents.h.in
    ${PROJECT_BINARY_DIR}/generated/psxpad_documents.h @ONLY)
