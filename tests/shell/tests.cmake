orvane_add_test(tst_shellwindow LABEL shell SOURCES shell/tst_shellwindow.cpp)
orvane_add_test(tst_splitview LABEL shell SOURCES shell/tst_splitview.cpp)
orvane_add_test(tst_plaintooltips LABEL shell SOURCES shell/tst_plaintooltips.cpp)
orvane_add_test(tst_sidebarbadges LABEL shell SOURCES shell/tst_sidebarbadges.cpp)
