orvane_add_test(tst_organic LABEL design SOURCES design/tst_organic.cpp)
orvane_add_test(tst_designcontrols LABEL design SOURCES design/tst_designcontrols.cpp)
orvane_add_test(tst_avatar LABEL design SOURCES design/tst_avatar.cpp)
# The gallery's pictures are for people to look at; they stay in the build folder.
set(ORVANE_DESIGN_GALLERY ${CMAKE_CURRENT_BINARY_DIR}/design-gallery)
file(MAKE_DIRECTORY ${ORVANE_DESIGN_GALLERY})
orvane_add_test(tst_designgallery LABEL design SOURCES design/tst_designgallery.cpp
  ENV ORVANE_DESIGN_GALLERY=${ORVANE_DESIGN_GALLERY})
