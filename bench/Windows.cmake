# Run by hand under Wine, on its own screens (in an Xvfb), e.g.
#   tests/run-under-xvfb.sh tests/run-under-wine.sh STATE QT_BIN MINGW_DLLS... -- bench_wine_phases.exe
# (the command ctest shows for any Windows test, with this program): the phase timing of the
# program's two timer sources and the alarms beneath them, beside a plain Win32 floor.
add_executable(bench_win32_floor win32_floor.cpp)
add_executable(bench_wine_phases wine_phases.cpp)
target_link_libraries(bench_wine_phases PRIVATE handshake_timer Qt6::Widgets)
add_dependencies(bench_wine_phases bench_win32_floor)
