# The real-JVM test of test_pl_java: the test's own Java class "kx/utils/KXUtils", compiled with
# javac at build time, and the JVM library that the test starts through the invocation API.
if(TARGET test_pl_java)
    set(jdk_home /usr/lib/jvm/java-17-openjdk-amd64)
    find_program(PL_JAVAC javac PATHS ${jdk_home}/bin NO_DEFAULT_PATH REQUIRED)
    find_library(PL_JVM_LIBRARY jvm PATHS ${jdk_home}/lib/server NO_DEFAULT_PATH REQUIRED)
    set(java_source ${CMAKE_CURRENT_LIST_DIR}/kx/utils/KXUtils.java)
    set(class_dir ${CMAKE_CURRENT_BINARY_DIR}/java-classes)
    add_custom_command(OUTPUT ${class_dir}/kx/utils/KXUtils.class
        COMMAND ${PL_JAVAC} --release 17 -d ${class_dir} ${java_source}
        DEPENDS ${java_source}
        COMMENT "Compiling the test's Java side"
        VERBATIM)
    add_custom_target(test_pl_java_classes DEPENDS ${class_dir}/kx/utils/KXUtils.class)
    add_dependencies(test_pl_java test_pl_java_classes)
    target_compile_definitions(test_pl_java PRIVATE
        PL_JVM_LIBRARY="${PL_JVM_LIBRARY}"
        PL_JAVA_CLASS_DIR="${class_dir}"
        $<$<BOOL:${GAME_SANITIZE}>:PL_JAVA_UNDER_SANITIZER>)
    target_link_libraries(test_pl_java PRIVATE ${CMAKE_DL_LIBS})
    # The test finds the native entry by its unmangled name in the program's own symbols.
    set_target_properties(test_pl_java PROPERTIES ENABLE_EXPORTS ON)
endif()
