orvane_add_test(tst_homedigest LABEL home SOURCES features/home/tst_homedigest.cpp)
orvane_add_test(tst_homestore LABEL home SOURCES features/home/tst_homestore.cpp)
orvane_add_test(tst_homecards LABEL home SOURCES features/home/tst_homecards.cpp)
orvane_add_test(tst_homeview LABEL home SOURCES features/home/tst_homeview.cpp)
