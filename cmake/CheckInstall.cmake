# Installs the build into a private prefix, then builds and runs the example
# program against the installed CMake package and against the pkg-config
# file. Run by ctest as a script.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
    endif()
    set(last_output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BINARY_DIR} --prefix ${prefix})

set(extra_flags "")
if(SANITIZE)
    set(extra_flags "-fsanitize=address,undefined")
endif()
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples -B ${WORK_DIR}/build -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} "-DCMAKE_CXX_FLAGS=${extra_flags}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
# The installed tree must stand on its own: no path into the build tree.
run(${CMAKE_COMMAND} -E env RIDOREZO6_SETTINGS=${WORK_DIR}/settings.db
    ${WORK_DIR}/build/ridorezo6_example)
message(STATUS "${last_output}")
if(NOT last_output MATCHES "ridorezo6 example: ok")
    message(FATAL_ERROR "the example did not report success")
endif()

# The pkg-config file describes the same library.
find_program(PKG_CONFIG_EXECUTABLE pkg-config REQUIRED)
run(${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig
    ${PKG_CONFIG_EXECUTABLE} --cflags --libs ridorezo6)
string(STRIP "${last_output}" pc_flags)
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
run(c++ ${extra_flags} ${SOURCE_DIR}/examples/example.cpp ${pc_flags} -Wl,-rpath,${prefix}/${LIBDIR}
    -o ${WORK_DIR}/example_pc)
run(${CMAKE_COMMAND} -E env RIDOREZO6_SETTINGS=${WORK_DIR}/settings-pc.db ${WORK_DIR}/example_pc)
