# The framework tests that run over a real JVM use the Java class and the JVM library that
# tests/platform/java/JavaTest.cmake sets up for test_pl_java.
if(TARGET test_framework AND TARGET test_pl_java_classes)
    add_dependencies(test_framework test_pl_java_classes)
    target_compile_definitions(test_framework PRIVATE
        PL_JVM_LIBRARY="${PL_JVM_LIBRARY}"
        PL_JAVA_CLASS_DIR="${CMAKE_CURRENT_BINARY_DIR}/java-classes"
        $<$<BOOL:${GAME_SANITIZE}>:PL_JAVA_UNDER_SANITIZER>)
    target_link_libraries(test_framework PRIVATE ${CMAKE_DL_LIBS})
    # The test finds the native entry by its unmangled name in the program's own symbols.
    set_target_properties(test_framework PROPERTIES ENABLE_EXPORTS ON)
endif()
