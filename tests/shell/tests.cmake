orvane_add_test(tst_shellwindow LABEL shell SOURCES shell/tst_shellwindow.cpp)
