# Stages the Windows package and makes its MSI and zip; run by the windows_package target with
# -DSETTINGS=<the settings it generated>.
include(${SETTINGS})

# wixl reads sources only by paths relative to where it runs: everything runs in the output folder.
function(run)
    execute_process(COMMAND ${ARGV} WORKING_DIRECTORY ${output_dir} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        list(JOIN ARGV " " command)
        message(FATAL_ERROR "${command}: ${result}")
    endif()
endfunction()

# The program's folder as installed: Qt finds its plugins and translations through qt.conf.
# Earlier builds' packages go: the folder holds this version's only.
file(GLOB earlier ${output_dir}/handshake-*-x64 ${output_dir}/handshake-*-x64.msi
     ${output_dir}/handshake-*-x64.zip)
if(earlier)
    file(REMOVE_RECURSE ${earlier})
endif()
set(stage ${output_dir}/${package_name})
file(COPY ${program} ${libraries} DESTINATION ${stage})
file(COPY ${platform_plugin} DESTINATION ${stage}/platforms)
file(COPY ${style_plugin} DESTINATION ${stage}/styles)
file(GLOB translations ${translations_dir}/qtbase_*.qm)
if(NOT translations)
    message(FATAL_ERROR "No Qt translations in ${translations_dir} (qt6-translations-l10n)")
endif()
file(COPY ${translations} DESTINATION ${stage}/translations)
file(COPY ${fonts} DESTINATION ${stage}/fonts)
# Debian's MinGW runtime comes with its debugging symbols, and so would a build with them.
file(GLOB_RECURSE binaries ${stage}/*.exe ${stage}/*.dll)
foreach(binary IN LISTS binaries)
    run(${strip} --strip-unneeded ${binary})
endforeach()
file(WRITE ${stage}/qt.conf "[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n")

# Every file but the program, which the installer's own source lists with its Start-menu entry.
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

set(msi ${output_dir}/${package_name}.msi)
file(REMOVE ${msi})
run(${wixl} --arch x64 -D Win64=yes -D Version=${msi_version} -D ProductCode=${product_code}
    -D SourceDir=${package_name} -o ${msi} ${wxs} ${work}/files.wxs)

# wixl writes its database in no code page, and so drops every Cyrillic letter: the database is
# given the Cyrillic code page and the Russian texts are set in it afterwards.
file(WRITE ${work}/_ForceCodepage.idt "\r\n\r\n1251\t_ForceCodepage\r\n")
run(${msibuild} ${msi} -i ${work}/_ForceCodepage.idt)
set(russian_texts
    "UPDATE `Property` SET `Value` = 'Квитирование' WHERE `Property` = 'ProductName'"
    "UPDATE `Shortcut` SET `Name` = 'KVITIR~1|Квитирование', `Description` = 'Как процессор обменивается данными с устройством через параллельный интерфейс 8255' WHERE `Shortcut` = 'StartMenuEntry'"
    "UPDATE `LaunchCondition` SET `Description` = 'Установлена более новая версия программы «Квитирование»: чтобы вернуться к этой, удалите ту.' WHERE `Condition` = 'NOT WIX_DOWNGRADE_DETECTED'")
foreach(query IN LISTS russian_texts)
    run(${msibuild} ${msi} -q ${query})
endforeach()

set(zip ${output_dir}/${package_name}.zip)
file(REMOVE ${zip})
run(${CMAKE_COMMAND} -E tar cf ${zip} --format=zip ${package_name})
file(REMOVE_RECURSE ${work})
message(STATUS "${msi}")
message(STATUS "${zip}")
