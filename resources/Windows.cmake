# What Windows shows of the program, built into the executable: its icon at 16, 32, 48 and 256
# pixels, made from the 32 x 32 one by whole-pixel replication as for Linux's icon theme, and its
# version. Beside it go the DejaVu faces that stand in for "MS Sans Serif", which Windows has none of.
set(iconFile ${CMAKE_CURRENT_BINARY_DIR}/handshake.ico)
add_custom_command(OUTPUT ${iconFile}
    COMMAND ${replicator} --ico ${CMAKE_CURRENT_SOURCE_DIR}/handshake.png ${iconFile} 16 32 48 256
    DEPENDS replicate_icon ${replicator} handshake.png
    VERBATIM)
add_custom_target(windows_icon DEPENDS ${iconFile})

# The numeric version has four 16-bit fields: the Windows Installer version's three and a 0; the
# text fields carry the whole Debian version, which names the commit.
string(REPLACE "." "," HANDSHAKE_VERSION_COMMAS "${HANDSHAKE_MSI_VERSION}")
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE HANDSHAKE_COPYRIGHT REGEX "^Copyright")
configure_file(handshake.rc.in handshake.rc @ONLY)
set(resourceScript ${CMAKE_CURRENT_BINARY_DIR}/handshake.rc)
target_sources(handshake PRIVATE ${resourceScript})
set_source_files_properties(${resourceScript} TARGET_DIRECTORY handshake
    PROPERTIES OBJECT_DEPENDS ${iconFile})
add_dependencies(handshake windows_icon)

# The stand-ins, from Debian's fonts-dejavu-core and fonts-dejavu-extra, with their licence, in a
# folder beside every program of the build (the program adds what it finds there).
find_file(HANDSHAKE_DEJAVU_SANS DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_file(HANDSHAKE_DEJAVU_SANS_CONDENSED_BOLD DejaVuSansCondensed-Bold.ttf
          PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(fonts ${HANDSHAKE_DEJAVU_SANS} ${HANDSHAKE_DEJAVU_SANS_CONDENSED_BOLD})
set(fontsFolder ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/fonts)
file(COPY ${fonts} DESTINATION ${fontsFolder})
file(COPY_FILE /usr/share/doc/fonts-dejavu-core/copyright ${fontsFolder}/DejaVu-LICENSE.txt)
install(FILES ${fonts} ${fontsFolder}/DejaVu-LICENSE.txt DESTINATION ${CMAKE_INSTALL_BINDIR}/fonts)
