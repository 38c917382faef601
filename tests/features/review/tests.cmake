orvane_add_test(tst_reviewstore LABEL review SOURCES features/review/tst_reviewstore.cpp ENV TZ=Asia/Shanghai)
orvane_add_test(tst_reviewschedule LABEL review SOURCES features/review/tst_reviewschedule.cpp ENV TZ=Asia/Shanghai)
orvane_add_test(tst_reviewmarkdown LABEL review SOURCES features/review/tst_reviewmarkdown.cpp)
orvane_add_test(tst_reviewview LABEL review SOURCES features/review/tst_reviewview.cpp ENV TZ=Asia/Shanghai)
