orvane_add_test(tst_moodlecopy LABEL features SOURCES features/tst_moodlecopy.cpp)
orvane_add_test(tst_login LABEL features SOURCES features/tst_login.cpp)
orvane_add_test(tst_authfield LABEL features SOURCES features/tst_authfield.cpp)
orvane_add_test(tst_moodlecourseselector LABEL features SOURCES features/tst_moodlecourseselector.cpp)
