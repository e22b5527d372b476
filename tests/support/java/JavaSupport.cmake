# The real JVM for tests: the tests' own Java class "kx/utils/KXUtils", compiled with the JDK's
# javac at build time; `test_jvm`, which starts the JDK's libjvm with that class (raw JNI only);
# `test_java_support`, the two Java sides the bridge tests run against.
set(java_source ${CMAKE_CURRENT_LIST_DIR}/kx/utils/KXUtils.java)
set(GAME_JAVA_CLASS_DIR ${CMAKE_CURRENT_BINARY_DIR}/java-classes)
add_custom_command(OUTPUT ${GAME_JAVA_CLASS_DIR}/kx/utils/KXUtils.class
    COMMAND ${Java_JAVAC_EXECUTABLE} --release 17 -d ${GAME_JAVA_CLASS_DIR} ${java_source}
    DEPENDS ${java_source}
    COMMENT "Compiling the tests' Java side"
    VERBATIM)
add_custom_target(test_java_classes DEPENDS ${GAME_JAVA_CLASS_DIR}/kx/utils/KXUtils.class)

add_library(test_jvm STATIC ${CMAKE_CURRENT_LIST_DIR}/TestJvm.cpp)
target_include_directories(test_jvm PUBLIC ${PROJECT_SOURCE_DIR})
target_include_directories(test_jvm SYSTEM PUBLIC ${JNI_INCLUDE_DIRS})
target_link_libraries(test_jvm PUBLIC ${CMAKE_DL_LIBS})
target_compile_definitions(test_jvm PRIVATE
    PL_JVM_LIBRARY="${JAVA_JVM_LIBRARY}"
    PL_JAVA_CLASS_DIR="${GAME_JAVA_CLASS_DIR}"
    $<$<OR:$<BOOL:${GAME_SANITIZE}>,$<BOOL:${GAME_TSAN}>>:PL_JAVA_UNDER_SANITIZER>)
add_dependencies(test_jvm test_java_classes)

add_library(test_java_support STATIC ${CMAKE_CURRENT_LIST_DIR}/JavaSides.cpp)
target_link_libraries(test_java_support PUBLIC test_jvm pl_java)

# game_java_tests(target): the test program starts the real JVM, which calls back into the
# program's own native entry, found by its unmangled name among the program's symbols.
function(game_java_tests target)
    if(TARGET ${target})
        target_link_libraries(${target} PRIVATE test_java_support)
        set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
    endif()
endfunction()
