# The alarm, input, inner signal, output and PID groups and their pickers.
zq_add_test(test_paramgroups2_logic
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_groups2_logic.cpp
  LIBS zq_paramlogic)

# The dialogs and pickers offscreen on the virtual clock.
if(TARGET zq_testsupport)
  zq_add_test(test_groups2_dialogs
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_groups2_dialogs.cpp
    LIBS zq_parameters zq_qttestsupport zq_dialogs zq_clock)
  target_include_directories(test_groups2_dialogs PRIVATE ${CMAKE_CURRENT_LIST_DIR})
endif()

# A PID change and an input change end to end with the link engine and the
# meter simulator on the virtual clock.
if(TARGET zq_testsupport)
  zq_add_test(test_groups2_pid_road
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_groups2_pid_road.cpp
    LIBS zq_parameters zq_testsupport zq_qttestsupport zq_dialogs)
endif()
