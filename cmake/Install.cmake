include(CMakePackageConfigHelpers)

set(RIDOREZO6_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ridorezo6)

install(TARGETS ridorezo6 ridorezo6_platform
        EXPORT ridorezo6Targets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ridorezo6)
# The host components are found next to the library at run time. They
# belong to the export set because an exported shared library names the
# shared libraries it links (the tool and platform libraries).
foreach(component zxwtrcax zxtoolax6 zxcputax6)
    install(TARGETS ${component} EXPORT ridorezo6Targets
            LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endforeach()

install(DIRECTORY include/ platform/include/ host/zxtoolax6/include/ host/zxcputax6/include/
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/ridorezo6
        FILES_MATCHING PATTERN "*.h")

install(EXPORT ridorezo6Targets
        NAMESPACE ridorezo6::
        DESTINATION ${RIDOREZO6_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ridorezo6Config.cmake.in
    ${PROJECT_BINARY_DIR}/ridorezo6Config.cmake
    INSTALL_DESTINATION ${RIDOREZO6_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ridorezo6ConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ridorezo6Config.cmake
              ${PROJECT_BINARY_DIR}/ridorezo6ConfigVersion.cmake
        DESTINATION ${RIDOREZO6_CMAKE_DIR})

# A relocatable pkg-config file: the prefix is found from the file's own place.
file(RELATIVE_PATH RIDOREZO6_PC_TO_PREFIX /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
configure_file(${PROJECT_SOURCE_DIR}/cmake/ridorezo6.pc.in
               ${PROJECT_BINARY_DIR}/ridorezo6.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ridorezo6.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
