orvane_add_test(tst_orvanedate LABEL support SOURCES support/tst_orvanedate.cpp ENV TZ=Asia/Shanghai)
orvane_add_test(tst_bytecounttext LABEL support SOURCES support/tst_bytecounttext.cpp)
orvane_add_test(tst_background LABEL support SOURCES support/tst_background.cpp)
