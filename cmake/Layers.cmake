# The core's layers, each its own library. A layer's headers are reachable only
# through its library, and a library lists the layers it may use: an include of
# a layer it does not name (one above it, or beside it) finds no file and the
# build stops. docs/architecture.md lists the same layers.
#
# Each layer's headers are seen through a generated folder of one-line headers
# (build/layers/<layer>/<folder>/Name.h includes src/<folder>/Name.h): src/
# itself is on no include path, so nothing reaches a header past its layer.

function(orvik_header_view target folder)
    set(view ${CMAKE_BINARY_DIR}/layers/${target})
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.h)
    set(wanted "")
    foreach(header IN LISTS headers)
        get_filename_component(name ${header} NAME)
        set(view_header ${view}/${folder}/${name})
        list(APPEND wanted ${view_header})
        # Written only when it changes, so a configure run rebuilds nothing.
        file(CONFIGURE OUTPUT ${view_header}
             CONTENT "// The ${folder} layer's header, as its library shows it (cmake/Layers.cmake).\n#include \"${header}\"\n"
             @ONLY)
    endforeach()
    # A header removed or moved leaves no stale copy that could still be reached.
    file(GLOB_RECURSE present ${view}/*.h)
    foreach(view_header IN LISTS present)
        if(NOT view_header IN_LIST wanted)
            file(REMOVE ${view_header})
        endif()
    endforeach()
    get_target_property(kind ${target} TYPE)
    if(kind STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${view})
    else()
        target_include_directories(${target} PUBLIC ${view})
    endif()
endfunction()

# orvik_layer(<name> <folder under src> [USES <layers below>...])
# The library orvik_<name>; a folder without sources is a header-only layer.
function(orvik_layer name folder)
    cmake_parse_arguments(ARG "" "" "USES" ${ARGN})
    set(target orvik_${name})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
    if(sources)
        add_library(${target} STATIC ${sources})
        target_compile_options(${target} PRIVATE ${ORVIK_WARNINGS})
        set(scope PUBLIC)
    else()
        add_library(${target} INTERFACE)
        set(scope INTERFACE)
    endif()
    orvik_header_view(${target} ${folder})
    foreach(used IN LISTS ARG_USES)
        target_link_libraries(${target} ${scope} orvik_${used})
    endforeach()
    if(sources)
        set_property(GLOBAL APPEND PROPERTY ORVIK_COMPILED_LAYERS ${target})
    endif()
endfunction()
