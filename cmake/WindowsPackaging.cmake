# SPDX-License-Identifier: MIT
# What psxpad.exe needs beside it on Windows, and the two packages a Windows user gets: the zip
# (the program's folder) and the NSIS installer made from the same folder.
#
# There is no windeployqt in a cross build (it is a host tool of a Windows Qt), so the DLLs are
# named here and WindowsDeploy.cmake checks, from the import tables, that they are exactly the
# ones the program loads.

set(psxpad_qt_bin ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS})
set(psxpad_qt_plugins ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS})

# The compiler knows where its own runtime DLLs are.
set(psxpad_mingw_dlls)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
    endif()
    list(APPEND psxpad_mingw_dlls ${path})
endforeach()
# The mingw root's import libraries name the DLLs that every Windows has.
if(NOT PSXPAD_MINGW_TRIPLE)
    set(PSXPAD_MINGW_TRIPLE x86_64-w64-mingw32)
endif()
set(psxpad_mingw_lib /usr/${PSXPAD_MINGW_TRIPLE}/lib)

set(psxpad_shipped_dlls ${psxpad_mingw_dlls})
foreach(module Core Gui Widgets)
    list(APPEND psxpad_shipped_dlls ${psxpad_qt_bin}/Qt6${module}.dll)
endforeach()
# The JPEG plugin draws the controller picture (without it the picture is empty), the Vista style
# gives the buttons and boxes the look of the Windows they run on.
set(psxpad_shipped_plugins platforms/qwindows.dll imageformats/qjpeg.dll
    styles/qwindowsvistastyle.dll)

# bin/ holds the programs with everything they load, so that psxpad.exe and the tests run under
# wine from the build folder as they run from the zip; the tests add QtTest and the headless
# platform.
set(psxpad_runtime_dlls ${psxpad_shipped_dlls})
set(psxpad_runtime_plugins ${psxpad_shipped_plugins})
if(BUILD_TESTING)
    list(APPEND psxpad_runtime_dlls ${psxpad_qt_bin}/Qt6Test.dll)
    list(APPEND psxpad_runtime_plugins platforms/qoffscreen.dll)
endif()
set(psxpad_runtime_commands)
foreach(plugin ${psxpad_runtime_plugins})
    get_filename_component(folder ${plugin} DIRECTORY)
    list(APPEND psxpad_runtime_commands
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${folder}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${psxpad_qt_plugins}/${plugin}
                ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${folder}/)
endforeach()
add_custom_target(psxpad_windows_runtime ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${psxpad_runtime_dlls} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/
    ${psxpad_runtime_commands}
    COMMENT "Copying the Qt and mingw DLLs beside the programs"
    VERBATIM)

# The licence of everything shipped. Qt's texts and the notice of how it was built come with the
# Qt prefix (scripts/windows-qt copies them from Debian's source package); the GCC runtime's and
# mingw-w64's from the Debian packages that installed those DLLs on this machine.
set(psxpad_qt_licenses ${QT6_INSTALL_PREFIX}/licenses/qt)
if(NOT EXISTS ${psxpad_qt_licenses}/BUILD-NOTICE.txt)
    message(FATAL_ERROR "The Qt for Windows in ${QT6_INSTALL_PREFIX} carries no licence texts "
        "(licenses/qt/BUILD-NOTICE.txt): run scripts/windows-qt, which adds them to its cache.")
endif()
function(psxpad_debian_package_of file out_package out_version)
    # dpkg knows files by their plain path, without the compiler's "..".
    get_filename_component(file ${file} REALPATH)
    execute_process(COMMAND dpkg-query -S ${file} OUTPUT_VARIABLE owner RESULT_VARIABLE failed
        ERROR_QUIET)
    string(REGEX REPLACE ":.*" "" package "${owner}")
    if(failed OR package STREQUAL "")
        message(FATAL_ERROR "No Debian package owns ${file}: its licence cannot be named")
    endif()
    execute_process(COMMAND dpkg-query -W -f=\${Version} ${package} OUTPUT_VARIABLE version)
    set(${out_package} ${package} PARENT_SCOPE)
    set(${out_version} ${version} PARENT_SCOPE)
endfunction()
list(GET psxpad_mingw_dlls 0 psxpad_libstdcxx)
psxpad_debian_package_of(${psxpad_libstdcxx} psxpad_gcc_package psxpad_gcc_version)
list(GET psxpad_mingw_dlls 2 psxpad_winpthread)
psxpad_debian_package_of(${psxpad_winpthread} psxpad_mingw_package psxpad_mingw_version)
set(psxpad_gpl3 /usr/share/common-licenses/GPL-3)

# The adapter's firmware as adapter/Firmware.cmake makes it in this build: the .hex, the
# Arduino sketch folder and the firmware's readme. Without avr-gcc there is no .hex, and no
# package is made without it.
set(psxpad_firmware_hex)
set(psxpad_firmware_readme)
set(psxpad_firmware_other)
foreach(file ${PSXPAD_FIRMWARE_FILES})
    if(file MATCHES "\\.hex$")
        set(psxpad_firmware_hex ${file})
    elseif(file MATCHES "README[^/]*$")
        set(psxpad_firmware_readme ${file})
    else()
        list(APPEND psxpad_firmware_other ${file})
    endif()
endforeach()
if(NOT psxpad_firmware_hex OR NOT psxpad_firmware_readme OR NOT PSXPAD_FIRMWARE_SKETCH_DIR)
    message(FATAL_ERROR "The Windows packages carry the adapter's firmware, but this build makes "
        "no .hex, readme or sketch (PSXPAD_FIRMWARE_FILES: '${PSXPAD_FIRMWARE_FILES}'): install "
        "avr-gcc (Debian: gcc-avr avr-libc binutils-avr, in scripts/packages.txt).")
endif()
set(psxpad_firmware_sketch ${PSXPAD_FIRMWARE_SKETCH_DIR})
set(psxpad_firmware_targets psxpad_adapter_sketch)
if(TARGET psxpad_adapter_firmware)
    list(APPEND psxpad_firmware_targets psxpad_adapter_firmware)
endif()
# Touched whenever the sketch is made again.
if(psxpad_sketch_stamp)
    list(APPEND psxpad_firmware_targets ${psxpad_sketch_stamp})
endif()

# The zip: one folder psxpad-<version>/ with the stripped programs (the window program, its
# console launcher psxpad.com, the console program and psxpad-report.exe, which makes its test
# reports' PDF), their DLLs, the licences and the adapter's firmware.
set(psxpad_package_base psxpad-${PROJECT_VERSION})
set(PSXPAD_WINDOWS_ZIP ${PROJECT_BINARY_DIR}/${psxpad_package_base}-windows-x64.zip)
set(PSXPAD_WINDOWS_SETUP ${PROJECT_BINARY_DIR}/${psxpad_package_base}-setup.exe)
set(psxpad_stage_parent ${PROJECT_BINARY_DIR}/windows-package)
set(psxpad_stage ${psxpad_stage_parent}/${psxpad_package_base})
find_program(PSXPAD_OBJDUMP ${PSXPAD_MINGW_TRIPLE}-objdump REQUIRED)
# The texts' line ends and the uninstaller's name are set with perl, which every Debian has.
find_program(PSXPAD_PERL perl REQUIRED)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/windows-deploy-config.cmake CONTENT
"set(programs [[$<TARGET_FILE:psxpad>;$<TARGET_FILE:psxpad-console>;$<TARGET_FILE:psxpad-cli>;$<TARGET_FILE:psxpad-report>]])
set(stage [[${psxpad_stage}]])
set(dlls [[${psxpad_shipped_dlls}]])
set(plugin_dir [[${psxpad_qt_plugins}]])
set(plugins [[${psxpad_shipped_plugins}]])
set(strip [[${CMAKE_STRIP}]])
set(objdump [[${PSXPAD_OBJDUMP}]])
set(system_lib_dir [[${psxpad_mingw_lib}]])
set(zip [[${PSXPAD_WINDOWS_ZIP}]])
set(uninstall_list [[${psxpad_stage_parent}/uninstall-files.nsh]])
set(license_page [[${psxpad_stage_parent}/license-page.txt]])
set(version [[${PROJECT_VERSION}]])
set(perl [[${PSXPAD_PERL}]])
set(windows_text [[${PROJECT_SOURCE_DIR}/cmake/windows_text.pl]])
set(psxpad_license [[${PROJECT_SOURCE_DIR}/LICENSE]])
set(qt_licenses [[${psxpad_qt_licenses}]])
set(gcc_package [[${psxpad_gcc_package}]])
set(gcc_version [[${psxpad_gcc_version}]])
set(mingw_package [[${psxpad_mingw_package}]])
set(mingw_version [[${psxpad_mingw_version}]])
set(gpl3 [[${psxpad_gpl3}]])
set(firmware_hex [[${psxpad_firmware_hex}]])
set(firmware_sketch [[${psxpad_firmware_sketch}]])
set(firmware_readme [[${psxpad_firmware_readme}]])
set(firmware_other [[${psxpad_firmware_other}]])
set(documents [[${PSXPAD_DOCUMENTS}]])
set(screenshots [[${psxpad_screenshot_files}]])
")
add_custom_command(OUTPUT ${PSXPAD_WINDOWS_ZIP} ${psxpad_stage_parent}/uninstall-files.nsh
        ${psxpad_stage_parent}/license-page.txt
    COMMAND ${CMAKE_COMMAND} -DCONFIG=${PROJECT_BINARY_DIR}/windows-deploy-config.cmake
            -P ${PROJECT_SOURCE_DIR}/cmake/WindowsDeploy.cmake
    DEPENDS psxpad psxpad-console psxpad-cli psxpad-report
            ${PROJECT_SOURCE_DIR}/cmake/WindowsDeploy.cmake
            ${PROJECT_SOURCE_DIR}/cmake/windows_text.pl
            ${PROJECT_BINARY_DIR}/windows-deploy-config.cmake ${PROJECT_SOURCE_DIR}/LICENSE
            ${psxpad_qt_licenses}/BUILD-NOTICE.txt
            ${psxpad_firmware_targets} ${psxpad_firmware_hex} ${psxpad_firmware_readme}
            ${PSXPAD_DOCUMENTS} ${psxpad_screenshot_files}
    WORKING_DIRECTORY ${psxpad_stage_parent}
    COMMENT "Assembling ${psxpad_package_base}-windows-x64.zip"
    VERBATIM)
file(MAKE_DIRECTORY ${psxpad_stage_parent})
add_custom_target(windows_zip DEPENDS ${PSXPAD_WINDOWS_ZIP})

# The installer, from the same folder; with a Start-menu entry for the firmware's readme where
# the folder has one.
set(psxpad_nsis_firmware)
if(psxpad_firmware_readme)
    get_filename_component(name ${psxpad_firmware_readme} NAME)
    set(psxpad_nsis_firmware -DFIRMWARE_README=${name})
endif()
find_program(PSXPAD_MAKENSIS makensis)
if(PSXPAD_MAKENSIS)
    add_custom_command(OUTPUT ${PSXPAD_WINDOWS_SETUP}
        COMMAND ${PSXPAD_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION}
                -DVERSION_MAJOR=${PROJECT_VERSION_MAJOR} -DVERSION_MINOR=${PROJECT_VERSION_MINOR}
                -DVERSION_PATCH=${PROJECT_VERSION_PATCH}
                -DSTAGE=${psxpad_stage} -DOUTFILE=${PSXPAD_WINDOWS_SETUP}
                -DUNINSTALL_LIST=${psxpad_stage_parent}/uninstall-files.nsh
                -DICON=${PROJECT_SOURCE_DIR}/assets/windows/psxpad.ico
                -DLICENSE=${psxpad_stage_parent}/license-page.txt
                -DRUNNING_MUTEX=${PSXPAD_RUNNING_MUTEX}
                ${psxpad_nsis_firmware}
                ${PROJECT_SOURCE_DIR}/cmake/psxpad.nsi
        DEPENDS ${PSXPAD_WINDOWS_ZIP} ${psxpad_stage_parent}/uninstall-files.nsh
                ${psxpad_stage_parent}/license-page.txt
                ${PROJECT_SOURCE_DIR}/cmake/psxpad.nsi ${PROJECT_SOURCE_DIR}/cmake/uninstaller_description.pl
                ${PROJECT_SOURCE_DIR}/assets/windows/psxpad.ico
        COMMENT "Making ${psxpad_package_base}-setup.exe"
        VERBATIM)
    # The sums a download is checked against, published beside the two packages.
    set(PSXPAD_WINDOWS_SUMS ${PROJECT_BINARY_DIR}/SHA256SUMS)
    add_custom_command(OUTPUT ${PSXPAD_WINDOWS_SUMS}
        COMMAND ${CMAKE_COMMAND} -DOUTPUT=${PSXPAD_WINDOWS_SUMS}
                "-DFILES=${PSXPAD_WINDOWS_ZIP}$<SEMICOLON>${PSXPAD_WINDOWS_SETUP}"
                -P ${PROJECT_SOURCE_DIR}/cmake/WindowsChecksums.cmake
        DEPENDS ${PSXPAD_WINDOWS_ZIP} ${PSXPAD_WINDOWS_SETUP}
                ${PROJECT_SOURCE_DIR}/cmake/WindowsChecksums.cmake
        COMMENT "Writing the packages' SHA256SUMS"
        VERBATIM)
    add_custom_target(windows_installer DEPENDS ${PSXPAD_WINDOWS_SETUP} ${PSXPAD_WINDOWS_SUMS})
else()
    message(STATUS "makensis not found: no installer target (Debian package nsis)")
endif()
