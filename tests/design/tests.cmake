orvane_add_test(tst_organic LABEL design SOURCES design/tst_organic.cpp)
orvane_add_test(tst_designcontrols LABEL design SOURCES design/tst_designcontrols.cpp)
orvane_add_test(tst_avatar LABEL design SOURCES design/tst_avatar.cpp)
# Reads the samples the gallery (tools/gallery) draws.
orvane_add_test(tst_designlook LABEL design SOURCES design/tst_designlook.cpp)
target_link_libraries(tst_designlook PRIVATE orvane_gallery_samples)
orvane_add_test(tst_chatshapes LABEL design SOURCES design/tst_chatshapes.cpp)
orvane_add_test(tst_lessonprose LABEL design SOURCES design/tst_lessonprose.cpp)
