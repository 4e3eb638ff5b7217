# Stand-ins for programs that ship beside the system but are not part of it.
# Included from cmake/Windows.cmake after the Windows test target is defined.

# voRuzedi.exe, the add-on's remover: plain Win32, no window (Programs and
# Features starts it; a console would flash up).
add_executable(voRuzedi WIN32 ${CMAKE_SOURCE_DIR}/tools/voruzedi/main.cpp)
target_compile_options(voRuzedi PRIVATE ${ORVIK_WARNINGS})
target_compile_definitions(voRuzedi PRIVATE ${ORVIK_WIN_DEFINITIONS})
target_link_libraries(voRuzedi PRIVATE advapi32)

# The add-on tests start the remover as Programs and Features would.
if(TARGET orvik_win_tests)
    add_dependencies(orvik_win_tests voRuzedi)
    target_compile_definitions(orvik_win_tests PRIVATE ORVIK_VORUZEDI_EXE="$<TARGET_FILE_NAME:voRuzedi>")
endif()
