# SPDX-License-Identifier: MIT
# Assembles the Windows program folder (stage), strips it, checks from the import tables that it
# holds exactly the DLLs the program loads, adds the licences (with a notice naming the licence
# of every program and DLL) and the adapter's firmware, zips it, and writes the installer's
# licence page and its list of files to remove at uninstall. Run as `cmake -DCONFIG=windows-deploy-config.cmake -P WindowsDeploy.cmake`.
include(${CONFIG})

file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage})
file(COPY ${programs} DESTINATION ${stage})
file(COPY ${dlls} DESTINATION ${stage})
foreach(plugin ${plugins})
    get_filename_component(folder ${plugin} DIRECTORY)
    file(COPY ${plugin_dir}/${plugin} DESTINATION ${stage}/${folder})
endforeach()

# Debian's libstdc++-6.dll alone is 23 MB with its symbols.
file(GLOB_RECURSE shipped RELATIVE ${stage} ${stage}/*)
list(SORT shipped)
foreach(file ${shipped})
    execute_process(COMMAND ${strip} --strip-unneeded ${stage}/${file} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${strip} failed on ${file}")
    endif()
endforeach()

# A DLL that Windows itself has is one the mingw root has an import library for (kernel32,
# user32, uxtheme, ...) or one of its API sets.
function(is_system_dll name out)
    string(TOLOWER ${name} lower)
    string(REGEX REPLACE "\\.dll$" "" base ${lower})
    if(lower MATCHES "^(api|ext)-ms-win-" OR EXISTS ${system_lib_dir}/lib${base}.a)
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

set(top_dlls)
foreach(file ${shipped})
    if(NOT file MATCHES "/" AND file MATCHES "\\.dll$")
        string(TOLOWER ${file} lower)
        list(APPEND top_dlls ${lower})
    endif()
endforeach()

# Every imported DLL is either shipped or the system's; every shipped DLL beside the program is
# imported by something (the plugins are loaded by name, not imported).
set(imported)
foreach(file ${shipped})
    execute_process(COMMAND ${objdump} -p ${stage}/${file}
        OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${objdump} cannot read ${file}")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\n]+" names "${dump}")
    foreach(line ${names})
        string(REGEX REPLACE "^DLL Name: " "" name "${line}")
        string(STRIP "${name}" name)
        string(TOLOWER ${name} lower)
        list(FIND top_dlls ${lower} at)
        if(at GREATER -1)
            list(APPEND imported ${lower})
            continue()
        endif()
        is_system_dll(${name} system)
        if(NOT system)
            message(FATAL_ERROR "${file} needs ${name}, which the Windows folder does not hold")
        endif()
    endforeach()
endforeach()
foreach(dll ${top_dlls})
    list(FIND imported ${dll} at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the Windows folder holds ${dll}, which nothing in it loads")
    endif()
endforeach()

# licenses/: psxpad's own text, Qt's as its source ships them, the GCC runtime's (GPL-3.0 with
# the runtime library exception) and mingw-w64's, whose runtime and winpthreads every program
# carries. NOTICE.txt says which file is under which of them: a "File:" line each, the texts
# indented on the lines after it.
set(licenses ${stage}/licenses)
file(MAKE_DIRECTORY ${licenses}/gcc-runtime ${licenses}/mingw-w64)
file(COPY_FILE ${psxpad_license} ${licenses}/psxpad-MIT.txt)
file(COPY ${qt_licenses} DESTINATION ${licenses})
file(COPY_FILE ${gpl3} ${licenses}/gcc-runtime/GPL-3.0.txt)
file(COPY_FILE /usr/share/doc/${gcc_package}/copyright ${licenses}/gcc-runtime/debian-copyright.txt)
file(COPY_FILE /usr/share/doc/${mingw_package}/copyright
    ${licenses}/mingw-w64/debian-copyright.txt)
# The exception's own text, as Debian's copyright file of the runtime quotes it.
file(READ /usr/share/doc/${gcc_package}/copyright gcc_copyright)
string(FIND "${gcc_copyright}" "GCC RUNTIME LIBRARY EXCEPTION" exception_start)
string(FIND "${gcc_copyright}" "2. No Weakening of GCC Copyleft." exception_last)
if(exception_start EQUAL -1 OR exception_last LESS exception_start)
    message(FATAL_ERROR "/usr/share/doc/${gcc_package}/copyright does not quote the GCC Runtime "
        "Library Exception")
endif()
string(SUBSTRING "${gcc_copyright}" ${exception_start} -1 exception)
string(REGEX MATCH "^.*2\\. No Weakening of GCC Copyleft\\.[^\n]*\n\n[^\n]+(\n[^\n]+)*"
    exception "${exception}")
file(WRITE ${licenses}/gcc-runtime/GCC-RUNTIME-LIBRARY-EXCEPTION-3.1.txt "${exception}\n")

file(READ ${qt_licenses}/BUILD-NOTICE.txt qt_notice)
string(REGEX MATCH "^Qt ([0-9.]+)" qt_line "${qt_notice}")
set(qt_version ${CMAKE_MATCH_1})
set(qt_texts "qt/LICENSES/LGPL-3.0-only.txt, qt/LICENSES/GPL-2.0-only.txt, qt/LICENSES/GPL-3.0-only.txt, qt/LICENSES/Qt-GPL-exception-1.0.txt, qt/3rdparty/, qt/debian-copyright.txt")
foreach(text LGPL-3.0-only.txt GPL-2.0-only.txt GPL-3.0-only.txt Qt-GPL-exception-1.0.txt)
    if(NOT EXISTS ${licenses}/qt/LICENSES/${text})
        message(FATAL_ERROR "Qt's source as cached in ${qt_licenses} has no LICENSES/${text}")
    endif()
endforeach()
set(gcc_texts "gcc-runtime/GPL-3.0.txt, gcc-runtime/GCC-RUNTIME-LIBRARY-EXCEPTION-3.1.txt, gcc-runtime/debian-copyright.txt")
set(mingw_texts "mingw-w64/debian-copyright.txt")
set(file_lines)
foreach(file ${shipped})
    if(file MATCHES "^psxpad(-cli|-report)?\\.exe$" OR file STREQUAL "psxpad.com")
        set(texts "psxpad-MIT.txt; ${mingw_texts} (the runtime start-up code linked into it)")
    elseif(file MATCHES "^Qt6[A-Za-z]+\\.dll$" OR file MATCHES "^(platforms|imageformats|styles)/q[a-z]+\\.dll$")
        set(texts "${qt_texts}")
    elseif(file MATCHES "^(libstdc\\+\\+-6|libgcc_s_seh-1)\\.dll$")
        set(texts "${gcc_texts}")
    elseif(file STREQUAL "libwinpthread-1.dll")
        set(texts "${mingw_texts}")
    else()
        message(FATAL_ERROR "${file} is shipped, but the notice has no licence for it: "
            "add its component to cmake/WindowsDeploy.cmake")
    endif()
    string(APPEND file_lines "  File: ${file}\n      ${texts}\n")
endforeach()
string(REPLACE "/" "\\" file_lines "${file_lines}")
# A paragraph to a line: the text step below breaks them to the licence box's width. Each file's
# entry is indented, so that it stays apart from the paragraphs.
file(WRITE ${licenses}/NOTICE.txt
"psxpad ${version} for 64-bit Windows

psxpad is free software under the MIT licence (psxpad-MIT.txt). This folder also holds the licence of every other component shipped with it; each file named below is in this licenses folder.

The programs and libraries, each with the licence texts that apply to it:
${file_lines}
Components

psxpad ${version}: MIT (psxpad-MIT.txt).

Qt ${qt_version} (qtbase: Qt6Core, Qt6Gui, Qt6Widgets and the plugins): LGPL-3.0-only, or GPL-2.0-only or GPL-3.0-only with the Qt GPL exception, at your choice; the libraries Qt bundles (zlib, libpng, libjpeg, PCRE2, HarfBuzz, FreeType, double-conversion, md4c, ...) each under the licence in qt/3rdparty/. You may replace the Qt DLLs with your own build of Qt: this build's source and options are:

${qt_notice}

GCC runtime (libstdc++-6.dll, libgcc_s_seh-1.dll), from Debian's ${gcc_package} ${gcc_version}: GPL-3.0 with the GCC Runtime Library Exception 3.1.

mingw-w64 runtime and winpthreads (libwinpthread-1.dll), from Debian's ${mingw_package} ${mingw_version}: the licences in mingw-w64/debian-copyright.txt (winpthreads: MIT and BSD-style terms).
")

# firmware/: the adapter's .hex, the Arduino sketch folder and the readme that says how to put
# either onto a board.
foreach(needed ${firmware_hex} ${firmware_readme} ${firmware_sketch}/psxpad-adapter.ino)
    if(NOT EXISTS ${needed})
        message(FATAL_ERROR "The adapter's firmware file ${needed} is missing: the build's "
            "psxpad_adapter_firmware and psxpad_adapter_sketch targets make it")
    endif()
endforeach()
file(MAKE_DIRECTORY ${stage}/firmware)
file(COPY ${firmware_hex} ${firmware_readme} ${firmware_other} DESTINATION ${stage}/firmware)
file(COPY ${firmware_sketch} DESTINATION ${stage}/firmware)

# The documents, as a Windows user opens them: the Markdown as text files with CR LF line ends
# (README.txt beside the programs, the adapter's guide and the protocol in docs\, their links
# to each other renamed to match), the wiring picture as it is, the README's screenshots.
foreach(document ${documents})
    get_filename_component(name ${document} NAME)
    if(name STREQUAL "README.md")
        set(target ${stage}/README.txt)
    elseif(name MATCHES "\\.md$")
        string(REGEX REPLACE "\\.md$" ".txt" name ${name})
        set(target ${stage}/docs/${name})
    else()
        file(COPY ${document} DESTINATION ${stage}/docs)
        continue()
    endif()
    file(READ ${document} text)
    string(REGEX REPLACE "(README|adapter|protocol|line-log)\\.md" "\\1.txt" text "${text}")
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${target} "${text}")
endforeach()
file(COPY ${screenshots} DESTINATION ${stage}/docs/screenshots)

# Every text as Windows shows it, with CR LF line ends; the licences within the licence box's 80
# columns, the notice (this file's own paragraphs and the Qt build's) reflowed to them, the
# documents made from Markdown (README.txt, docs\) laid out again to them, paragraph by
# paragraph, and the firmware's readme's prose too, its indented tables and commands as they
# were written.
file(GLOB_RECURSE license_texts ${licenses}/*.txt)
list(REMOVE_ITEM license_texts ${licenses}/NOTICE.txt)
file(GLOB markdown_texts ${stage}/README.txt ${stage}/docs/*.txt)
file(GLOB_RECURSE texts ${stage}/*.txt)
list(REMOVE_ITEM texts ${license_texts} ${licenses}/NOTICE.txt ${markdown_texts})
foreach(run "--wrap;--reflow;${licenses}/NOTICE.txt" "--wrap;${license_texts}"
        "--markdown;${markdown_texts}" "--prose;${texts}")
    execute_process(COMMAND ${perl} ${windows_text} ${run} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${windows_text} could not rewrite the package's texts")
    endif()
endforeach()

# The installer's licence page: the notice first, then the licences of the programs and DLLs
# themselves; the bundled libraries' and Debian's copyright files are in the folder it names.
file(READ ${licenses}/NOTICE.txt page)
foreach(text psxpad-MIT.txt qt/LICENSES/LGPL-3.0-only.txt qt/LICENSES/GPL-2.0-only.txt
        qt/LICENSES/GPL-3.0-only.txt qt/LICENSES/Qt-GPL-exception-1.0.txt
        gcc-runtime/GCC-RUNTIME-LIBRARY-EXCEPTION-3.1.txt)
    file(READ ${licenses}/${text} body)
    string(APPEND page "\n\n======== licenses\\${text} ========\n\n${body}")
endforeach()
file(WRITE ${license_page} "${page}")
execute_process(COMMAND ${perl} ${windows_text} ${license_page} RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${windows_text} could not rewrite the licence page")
endif()

file(GLOB_RECURSE shipped RELATIVE ${stage} ${stage}/*)
list(SORT shipped)

get_filename_component(stage_name ${stage} NAME)
file(REMOVE ${zip})
file(ARCHIVE_CREATE OUTPUT ${zip} PATHS ${stage_name} FORMAT zip)

# The uninstaller removes what was installed, file by file, and then only empty folders: a
# folder the user chose may hold files of their own.
set(lines)
set(folders)
foreach(file ${shipped})
    string(REPLACE "/" "\\" windows_path ${file})
    string(APPEND lines "Delete \"$INSTDIR\\${windows_path}\"\n")
    # The folder and every folder above it: one may hold only folders.
    get_filename_component(folder ${file} DIRECTORY)
    while(folder)
        list(APPEND folders ${folder})
        get_filename_component(folder ${folder} DIRECTORY)
    endwhile()
endforeach()
list(REMOVE_DUPLICATES folders)
list(SORT folders ORDER DESCENDING)
foreach(folder ${folders})
    string(REPLACE "/" "\\" windows_path ${folder})
    string(APPEND lines "RMDir \"$INSTDIR\\${windows_path}\"\n")
endforeach()
file(WRITE ${uninstall_list} "${lines}")
