# Run by CPack once the package is made: the package holds /opt/kelvora but not /opt,
# which is the system's. Owning it, dpkg would take an empty /opt away with the package
# and warn at every purge that it is not empty.
foreach(deb ${CPACK_PACKAGE_FILES})
    set(work ${deb}.parts)
    file(REMOVE_RECURSE ${work})
    file(MAKE_DIRECTORY ${work})
    execute_process(COMMAND ar x ${deb} WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND gzip -d data.tar.gz WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
    # Written again from its own members, in their order, less that one.
    execute_process(COMMAND tar -tf data.tar WORKING_DIRECTORY ${work} OUTPUT_VARIABLE members
                    COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "./opt/\n" "" members "${members}")
    file(WRITE ${work}/members "${members}")
    file(MAKE_DIRECTORY ${work}/root)
    execute_process(COMMAND tar -xpf ../data.tar WORKING_DIRECTORY ${work}/root COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND tar -cf ../data.tar --no-recursion --owner=root:0 --group=root:0
                            -T ../members
                    WORKING_DIRECTORY ${work}/root COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND gzip -9n data.tar WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE ${deb})
    execute_process(COMMAND ar rc ${deb} debian-binary control.tar.gz data.tar.gz
                    WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${work})
endforeach()
