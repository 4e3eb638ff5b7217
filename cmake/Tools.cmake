# Stand-ins for programs that ship beside the system but are not part of it.
# Included from cmake/Windows.cmake after the Windows test target is defined.

# voRuzedi.exe, the add-on's remover: plain Win32, no window (Programs and
# Features starts it; a console would flash up).
add_executable(voRuzedi WIN32 ${CMAKE_SOURCE_DIR}/tools/voruzedi/main.cpp)
target_compile_options(voRuzedi PRIVATE ${ORVIK_WARNINGS})
target_compile_definitions(voRuzedi PRIVATE ${ORVIK_WIN_DEFINITIONS})
target_link_libraries(voRuzedi PRIVATE orvik_remover orvik_win32)

# The add-on tests start the remover as Programs and Features would.
if(TARGET orvik_win_tests)
    add_dependencies(orvik_win_tests voRuzedi)
    target_link_libraries(orvik_win_tests PRIVATE orvik_remover)
    target_compile_definitions(orvik_win_tests PRIVATE ORVIK_VORUZEDI_EXE="$<TARGET_FILE_NAME:voRuzedi>")
endif()

# regdump.exe: a faithful dump of registry keys for the demo's before/after comparison.
add_executable(regdump ${CMAKE_SOURCE_DIR}/tools/regdump/main.cpp ${CMAKE_SOURCE_DIR}/tests/win/RegistrySnapshot.cpp)
target_include_directories(regdump PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_options(regdump PRIVATE ${ORVIK_WARNINGS})
target_link_libraries(regdump PRIVATE orvik_core orvik_win32)
