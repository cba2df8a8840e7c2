# The alarm, input, inner signal, output and PID groups and their pickers.
zq_add_test(test_paramgroups2_logic
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_groups2_logic.cpp
  LIBS zq_paramgroups2_logic)
