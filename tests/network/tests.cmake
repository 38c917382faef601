orvane_add_test(tst_apierror LABEL network SOURCES network/tst_apierror.cpp)
