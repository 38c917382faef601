orvane_add_test(tst_jsoncoding LABEL model SOURCES model/tst_jsoncoding.cpp)
orvane_add_test(tst_accountrecords LABEL model SOURCES model/tst_accountrecords.cpp)
