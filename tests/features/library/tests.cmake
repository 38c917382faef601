orvane_add_test(tst_deadlinerow LABEL library SOURCES features/library/tst_deadlinerow.cpp ENV TZ=Asia/Shanghai)
orvane_add_test(tst_deadlinesstore LABEL library SOURCES features/library/tst_deadlinesstore.cpp)
orvane_add_test(tst_deadlinesview LABEL library SOURCES features/library/tst_deadlinesview.cpp LINKS orvane_shell)
orvane_add_test(tst_deadlinesapi LABEL library SOURCES features/library/tst_deadlinesapi.cpp)
