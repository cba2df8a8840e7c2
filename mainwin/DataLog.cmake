# Data logging and the live trend's logic: a library of their own so that the
# main window's refresh tick only calls them and their tests need no window.
add_library(zq_datalog STATIC
  ${CMAKE_CURRENT_LIST_DIR}/DataLogger.h ${CMAKE_CURRENT_LIST_DIR}/DataLogger.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TrendLogic.h ${CMAKE_CURRENT_LIST_DIR}/TrendLogic.cpp)
target_include_directories(zq_datalog PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(zq_datalog PUBLIC zq_common zq_clock zq_celltable zq_link zq_chart)
set_target_properties(zq_datalog PROPERTIES AUTOMOC OFF)
