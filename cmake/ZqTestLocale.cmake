# Tests that run under a German locale ("," as the decimal separator) show any
# dependence on the C library's or Qt's locale. Debian images often carry no
# compiled German locale, so one is built once, from the locale sources, into
# the build folder; every test that asks for it shares it.
set(ZQ_TEST_LOCPATH ${CMAKE_BINARY_DIR}/tests/locale)

# Gives `target` the German test locale: ZQ_TEST_LOCPATH names its folder (see
# tests/support/GermanLocale.h), and the locale is built before the test.
function(zq_use_test_locale target)
  if(NOT TARGET zq_test_locale)
    find_program(ZQ_LOCALEDEF localedef)
    if(ZQ_LOCALEDEF)
      add_custom_command(
        OUTPUT ${ZQ_TEST_LOCPATH}/stamp
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ZQ_TEST_LOCPATH}
        COMMAND sh -c "'${ZQ_LOCALEDEF}' -i de_DE -f UTF-8 '${ZQ_TEST_LOCPATH}/de_DE.UTF-8' >/dev/null 2>&1 || true"
        COMMAND ${CMAKE_COMMAND} -E touch ${ZQ_TEST_LOCPATH}/stamp
        COMMENT "Building a German locale for the tests"
        VERBATIM)
      add_custom_target(zq_test_locale DEPENDS ${ZQ_TEST_LOCPATH}/stamp)
    endif()
  endif()
  target_compile_definitions(${target} PRIVATE ZQ_TEST_LOCPATH="${ZQ_TEST_LOCPATH}")
  target_link_libraries(${target} PRIVATE zq_testheaders)
  if(TARGET zq_test_locale)
    add_dependencies(${target} zq_test_locale)
  endif()
endfunction()
