# game_library(target folder LIBS ...): a static library of every .cpp file in the folder and its
# subfolders.
# Folders that hold no sources yet give an interface target, so dependants still link.
function(game_library target folder)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${RAPIDJSON_INCLUDE_DIR})
        target_link_libraries(${target} PUBLIC ${ARG_LIBS})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR} ${RAPIDJSON_INCLUDE_DIR})
        target_link_libraries(${target} INTERFACE ${ARG_LIBS})
    endif()
endfunction()

# game_tests(name folder LIBS ...): one GoogleTest program of every .cpp file in tests/<folder>
# and its subfolders, registered with CTest test by test. Tests run with the working directory
# in the build folder, where the asset pack is written.
function(game_tests name folder)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${folder}/*.cpp")
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_support GTest::gtest GTest::gmock)
    foreach(game_library game_runner game_all core games_dressing games_cooking games_play)
        if(game_library IN_LIST ARG_LIBS)
            game_keep_every_object(${name})
            break()
        endif()
    endforeach()
    target_compile_definitions(${name} PRIVATE
        GAME_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        GAME_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
        GAME_BINARY_DIR="${PROJECT_BINARY_DIR}")
    # Each test is labelled with its program, so that a pass can run some programs only.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
        PROPERTIES ENVIRONMENT "${GAME_TEST_ENVIRONMENT}" LABELS ${name})
endfunction()

# game_keep_every_object(target [LIBRARIES ...]): the program or shared library `target` links
# every object file of those static libraries (by default the game's: core and the games), not
# only those it references, so that the scenes registering themselves at static initialisation
# are all there.
function(game_keep_every_object target)
    cmake_parse_arguments(ARG "" "" "LIBRARIES" ${ARGN})
    if(NOT ARG_LIBRARIES)
        set(ARG_LIBRARIES core games_dressing games_cooking games_play)
    endif()
    set(whole "")
    foreach(library ${ARG_LIBRARIES})
        get_target_property(type ${library} TYPE)
        if(type STREQUAL "STATIC_LIBRARY")
            list(APPEND whole ${library})
        endif()
    endforeach()
    if(whole)
        list(JOIN whole "," libraries)
        set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE "WHOLE_ARCHIVE,${libraries}")
    endif()
endfunction()
