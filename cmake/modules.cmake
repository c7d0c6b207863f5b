# One static library per runtime module; sources are picked up by glob so
# that adding a file never means editing a shared list.
function(xb_module name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(srcs)
    add_library(xb_${name} STATIC ${srcs})
    target_include_directories(xb_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(xb_${name} PUBLIC ${M_DEPS})
  else()
    add_library(xb_${name} INTERFACE)
    target_include_directories(xb_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(xb_${name} INTERFACE ${M_DEPS})
  endif()
endfunction()

# A unit-test executable made of every .cpp in tests/<dir>, registered with CTest.
function(xb_test_dir dir)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${dir} ${srcs})
  target_link_libraries(test_${dir} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(test_${dir} PRIVATE
    KARTEO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KARTEO_FIXTURE_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
    KARTEO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(test_${dir} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()
