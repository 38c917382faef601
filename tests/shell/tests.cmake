orvane_add_test(tst_shellwindow LABEL shell SOURCES shell/tst_shellwindow.cpp)
orvane_add_test(tst_splitview LABEL shell SOURCES shell/tst_splitview.cpp)
orvane_add_test(tst_plaintooltips LABEL shell SOURCES shell/tst_plaintooltips.cpp)
orvane_add_test(tst_sidebarbadges LABEL shell SOURCES shell/tst_sidebarbadges.cpp)
orvane_add_test(tst_sidebar LABEL shell SOURCES shell/tst_sidebar.cpp)
# The areas loaded as the app loads them: built first but not linked, so in an executable of its
# own (the shell's tests above reach into some areas and link them).
orvane_add_test(tst_arealoading LABEL area-loading SOURCES shell/tst_arealoading.cpp LINKS orvane_areas)
