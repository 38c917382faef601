orvane_add_test(tst_orvanedate LABEL support SOURCES support/tst_orvanedate.cpp ENV TZ=Asia/Shanghai)
