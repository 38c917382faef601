orvane_add_test(tst_shellstore LABEL app SOURCES app/tst_shellstore.cpp)
orvane_add_test(tst_moodlecopy LABEL app SOURCES app/tst_moodlecopy.cpp)
