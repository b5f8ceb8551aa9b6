# Stages the Windows package and makes its MSI and zip; run by the windows_package target with
# -DSETTINGS=<the settings it generated>. With -DNEXT_BUILD=ON as well, makes only an MSI of the
# staged files at the next build's version, in upgrade-test/, for the test command to upgrade to.
include(${SETTINGS})

# wixl reads sources only by paths relative to where it runs: everything runs in the output folder.
function(run)
    execute_process(COMMAND ${ARGV} WORKING_DIRECTORY ${output_dir} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        list(JOIN ARGV " " command)
        message(FATAL_ERROR "${command}: ${result}")
    endif()
endfunction()

# An MSI of the staged files: every file but the program, which the installer's own source lists
# with its Start-menu entry, listed by wixl-heat. One product code per version: building the same
# version twice gives the same product.
function(make_msi version msi)
    set(work ${output_dir}/windows-package-work)
    file(REMOVE_RECURSE ${work})
    file(MAKE_DIRECTORY ${work})
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${output_dir} ${stage}/*)
    list(REMOVE_ITEM files ${package_name}/handshake.exe)
    list(SORT files)
    list(JOIN files "\n" file_list)
    file(WRITE ${work}/files.txt "${file_list}\n")
    execute_process(COMMAND ${wixl_heat} --prefix ${package_name}/ --directory-ref INSTALLDIR
                            --var var.SourceDir --component-group Files --win64
                    INPUT_FILE ${work}/files.txt OUTPUT_FILE ${work}/files.wxs
                    WORKING_DIRECTORY ${output_dir} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "wixl-heat failed: ${result}")
    endif()

    string(UUID product_code NAMESPACE ${upgrade_code} NAME ${version} TYPE SHA1 UPPER)
    file(REMOVE ${msi})
    run(${wixl} --arch x64 -D Win64=yes -D Version=${version} -D UpgradeCode=${upgrade_code}
        -D ProductCode=${product_code} -D SourceDir=${package_name} -o ${msi} ${wxs}
        ${work}/files.wxs)

    # wixl writes its database in no code page, and so drops every Cyrillic letter: the database
    # is given the Cyrillic code page and the Russian texts are set in it afterwards.
    file(WRITE ${work}/_ForceCodepage.idt "\r\n\r\n1251\t_ForceCodepage\r\n")
    run(${msibuild} ${msi} -i ${work}/_ForceCodepage.idt)
    set(russian_texts
        "UPDATE `Property` SET `Value` = 'Квитирование' WHERE `Property` = 'ProductName'"
        "UPDATE `Shortcut` SET `Name` = 'KVITIR~1|Квитирование', `Description` = 'Как процессор обменивается данными с устройством через параллельный интерфейс 8255' WHERE `Shortcut` = 'StartMenuEntry'"
        "UPDATE `LaunchCondition` SET `Description` = 'Установлена более новая версия программы «Квитирование»: чтобы вернуться к этой, удалите ту.' WHERE `Condition` = 'NOT WIX_DOWNGRADE_DETECTED'")
    foreach(query IN LISTS russian_texts)
        run(${msibuild} ${msi} -q ${query})
    endforeach()
    # wixl gives the summary the language 1033 whatever the package says: Russian, as the texts.
    # (The template's semicolon escaped, so that it stays one argument.)
    run(${msibuild} ${msi} -s "Handshake ${version}" "The Handshake developers" "x64\;1049")
    file(REMOVE_RECURSE ${work})
    message(STATUS "${msi}")
endfunction()

set(stage ${output_dir}/${package_name})
if(NEXT_BUILD)
    string(REGEX REPLACE "^([0-9]+\\.[0-9]+)\\.([0-9]+)$" "\\1;\\2" parts ${msi_version})
    list(GET parts 0 major_minor)
    list(GET parts 1 build)
    math(EXPR build "${build} + 1")
    file(REMOVE_RECURSE ${output_dir}/upgrade-test)
    file(MAKE_DIRECTORY ${output_dir}/upgrade-test)
    make_msi(${major_minor}.${build} ${output_dir}/upgrade-test/handshake-next-x64.msi)
    return()
endif()

# Earlier builds' packages go: the folder holds this version's only.
file(GLOB earlier ${output_dir}/handshake-*-x64 ${output_dir}/handshake-*-x64.msi
     ${output_dir}/handshake-*-x64.zip)
if(earlier)
    file(REMOVE_RECURSE ${earlier})
endif()
# The program's folder as installed: Qt finds its plugins and translations through qt.conf.
file(COPY ${program} ${libraries} DESTINATION ${stage})
file(COPY ${platform_plugin} DESTINATION ${stage}/platforms)
file(COPY ${style_plugin} DESTINATION ${stage}/styles)
file(GLOB translations ${translations_dir}/qtbase_*.qm)
if(NOT translations)
    message(FATAL_ERROR "No Qt translations in ${translations_dir} (qt6-translations-l10n)")
endif()
file(COPY ${translations} DESTINATION ${stage}/translations)
if(NOT IS_DIRECTORY ${fonts_dir})
    message(FATAL_ERROR "The build put no fonts beside the program (${fonts_dir})")
endif()
file(COPY ${fonts_dir} DESTINATION ${stage})
# Each as licences/<where it comes from>.txt, Windows opening a .txt without asking.
foreach(licence IN LISTS licences)
    get_filename_component(name ${licence} NAME)
    if(name STREQUAL "copyright")
        get_filename_component(origin ${licence} DIRECTORY)
        get_filename_component(name ${origin} NAME)
    else()
        set(name handshake)
    endif()
    configure_file(${licence} ${stage}/licences/${name}.txt COPYONLY)
endforeach()
# Debian's MinGW runtime comes with its debugging symbols, and so would a build with them.
file(GLOB_RECURSE binaries ${stage}/*.exe ${stage}/*.dll)
foreach(binary IN LISTS binaries)
    run(${strip} --strip-unneeded ${binary})
endforeach()
file(WRITE ${stage}/qt.conf "[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n")

make_msi(${msi_version} ${output_dir}/${package_name}.msi)

set(zip ${output_dir}/${package_name}.zip)
file(REMOVE ${zip})
run(${CMAKE_COMMAND} -E tar cf ${zip} --format=zip ${package_name})
message(STATUS "${zip}")
