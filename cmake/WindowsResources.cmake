# SPDX-License-Identifier: MIT
# psxpad_windows_resources(TARGET DESCRIPTION): the icon, the version information and the
# manifest of assets/windows/program.rc.in, made for one program, so that every program the
# packages ship names itself in its properties and in Windows' prompts.
function(psxpad_windows_resources target description)
    get_target_property(name ${target} OUTPUT_NAME)
    if(NOT name)
        set(name ${target})
    endif()
    get_target_property(suffix ${target} SUFFIX)
    if(NOT suffix)
        set(suffix ${CMAKE_EXECUTABLE_SUFFIX})
    endif()
    set(file_name ${name}${suffix})
    set(windows_assets ${PROJECT_SOURCE_DIR}/assets/windows)
    set(rc ${PROJECT_BINARY_DIR}/generated/${target}.rc)
    configure_file(${windows_assets}/program.rc.in ${rc} @ONLY)
    set_source_files_properties(${rc} PROPERTIES
        INCLUDE_DIRECTORIES ${windows_assets}
        # windres leaves no dependency file: the version header is named here, or a build folder
        # kept across a version change ships the old version in the program's properties.
        OBJECT_DEPENDS "${windows_assets}/psxpad.ico;${windows_assets}/psxpad.manifest;${PROJECT_BINARY_DIR}/generated/psxpad_version.h")
    target_sources(${target} PRIVATE ${rc})
    target_link_libraries(${target} PRIVATE psxpad_version)
endfunction()
