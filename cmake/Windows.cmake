# Windows build (mingw-w64, posix thread model): the Win32 platform, Setup.exe
# and the Windows-side tests, which CTest runs through the toolchain's emulator
# (Wine). The product is the i686 build; the same sources also build for x86_64,
# which is how the tests run where Wine cannot run 32-bit code.

# One self-contained executable each: no libgcc/libstdc++/winpthread DLLs beside them.
add_link_options(-static -static-libgcc -static-libstdc++)

# Vista is the oldest system the manifest names; newer calls are looked up at run time.
set(ORVIK_WIN_DEFINITIONS _WIN32_WINNT=0x0600 WINVER=0x0600 NOMINMAX)
foreach(layer IN LISTS ORVIK_CORE_LIBRARIES)
    target_compile_definitions(${layer} PRIVATE ${ORVIK_WIN_DEFINITIONS})
endforeach()

# The real platform: the seam's Win32 side (cmake/Layers.cmake).
orvik_layer(win32 platform/win32 USES platform)
target_compile_definitions(orvik_win32 PUBLIC ${ORVIK_WIN_DEFINITIONS})
target_link_libraries(orvik_win32 PUBLIC advapi32 shell32 ole32 uuid user32 gdi32 comctl32 comdlg32 shlwapi)

# The window layer's headers, for Setup.exe and for the tests that drive its window.
add_library(orvik_app_headers INTERFACE)
orvik_header_view(orvik_app_headers app)

# Setup.exe: GUI subsystem, wWinMain, resources (manifest, version information).
file(GLOB ORVIK_APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/*.cpp)
add_executable(Setup WIN32 ${ORVIK_APP_SOURCES} ${CMAKE_SOURCE_DIR}/res/setup.rc)
target_include_directories(Setup PRIVATE ${CMAKE_SOURCE_DIR}/res)
target_compile_options(Setup PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${ORVIK_WARNINGS}>)
target_link_options(Setup PRIVATE -municode)
target_link_libraries(Setup PRIVATE orvik_core orvik_win32 orvik_app_headers)
file(GLOB ORVIK_RES_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/res/*)
set_source_files_properties(${CMAKE_SOURCE_DIR}/res/setup.rc PROPERTIES OBJECT_DEPENDS "${ORVIK_RES_FILES}")

# The product alone (the release build of Setup.exe) needs no test framework.
option(ORVIK_PRODUCT_ONLY "Build Setup.exe without the Windows tests" OFF)

if(NOT ORVIK_PRODUCT_ONLY)
    # GoogleTest from the distribution's sources, built with the same compilers.
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

    # The contract suite against the Win32 platform, plus the Windows-only tests
    # (every .cpp in tests/win is picked up on the next configure).
    file(GLOB ORVIK_WIN_TEST_SOURCES CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/tests/contract/*.cpp
        ${CMAKE_SOURCE_DIR}/tests/win/*.cpp)
    add_executable(orvik_win_tests ${ORVIK_WIN_TEST_SOURCES})
    target_include_directories(orvik_win_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/res)
    target_compile_options(orvik_win_tests PRIVATE ${ORVIK_WARNINGS})
    target_link_libraries(orvik_win_tests PRIVATE orvik_core orvik_win32 orvik_app_headers version GTest::gtest GTest::gtest_main)
    # The tests start Setup.exe, so it must be built with them.
    add_dependencies(orvik_win_tests Setup)
    target_compile_definitions(orvik_win_tests PRIVATE ORVIK_SETUP_EXE="$<TARGET_FILE_NAME:Setup>")

    # CTest runs them through the toolchain's emulator (Wine); windows need a display (xvfb-run).
    # Every case is its own CTest test, by name. They share one Wine prefix and
    # its registry, so they never run side by side.
    include(${CMAKE_SOURCE_DIR}/cmake/ListedTests.cmake)
    orvik_add_listed_tests(orvik_win_tests "wine."
        SOURCES ${ORVIK_WIN_TEST_SOURCES}
        LIST_FILE ${CMAKE_BINARY_DIR}/orvik_win_tests.cases
        PROPERTIES TIMEOUT 600 RESOURCE_LOCK wine_prefix)
    # Setup.exe starts, shows its window, closes itself and ends with exit code 0.
    add_test(NAME wine.setup_smoke COMMAND Setup /SMOKE)
    set_tests_properties(wine.setup_smoke PROPERTIES TIMEOUT 600 RESOURCE_LOCK wine_prefix)
    # What only another environment shows: file times in a zone with daylight
    # saving, and a home where Wine can make no trash folder (a file stands
    # where it would go).
    set_tests_properties(wine.Win32FileTimes.LocalTimeFollowsTheRulesOfTheFilesOwnDate
        PROPERTIES ENVIRONMENT "TZ=Europe/Berlin")
    file(WRITE ${CMAKE_BINARY_DIR}/no-trash-here "")
    set_tests_properties(wine.NoBinSession.AChangedFileIsKeptAsideWhenNoBinTakesIt
                         wine.AddonWinTest.TheRemoverLeavesAChangedFileThatNoBinTakes
        PROPERTIES ENVIRONMENT "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/no-trash-here;ORVIK_NO_TRASH=1")

    # Setup.exe signed with osslsigncode and a throwaway certificate verifies and still runs.
    find_program(ORVIK_OSSLSIGNCODE osslsigncode)
    find_program(ORVIK_OPENSSL openssl)
    if(ORVIK_OSSLSIGNCODE AND ORVIK_OPENSSL)
        add_test(NAME wine.signed_setup
                 COMMAND bash ${CMAKE_SOURCE_DIR}/tests/tools/sign-setup.sh $<TARGET_FILE:Setup>
                         ${CMAKE_CURRENT_BINARY_DIR}/signed-setup)
        set_tests_properties(wine.signed_setup PROPERTIES TIMEOUT 300 RESOURCE_LOCK wine_prefix)
    endif()
endif()

include(${CMAKE_SOURCE_DIR}/cmake/Tools.cmake)
