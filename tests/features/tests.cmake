# Each area lists its tests in features/<area>/tests.cmake, labelled with the area's name
# (`ctest -L courses`).
file(GLOB ORVANE_AREA_TEST_LISTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*/tests.cmake)
foreach(area_list IN LISTS ORVANE_AREA_TEST_LISTS)
  include(${area_list})
endforeach()
