orvane_add_test(tst_communitypostapi LABEL community SOURCES features/community/tst_communitypostapi.cpp)
orvane_add_test(tst_communitysupport LABEL community SOURCES features/community/tst_communitysupport.cpp)
orvane_add_test(tst_communitystore LABEL community SOURCES features/community/tst_communitystore.cpp)
orvane_add_test(tst_communitymedia LABEL community SOURCES features/community/tst_communitymedia.cpp)
orvane_add_test(tst_communitycard LABEL community SOURCES features/community/tst_communitycard.cpp)
orvane_add_test(tst_communityfeed LABEL community SOURCES features/community/tst_communityfeed.cpp)
orvane_add_test(tst_communityimporter LABEL community SOURCES features/community/tst_communityimporter.cpp
  ENV ORVANE_COMMUNITY_FIXTURES=${CMAKE_CURRENT_SOURCE_DIR}/features/community/fixtures)
orvane_add_test(tst_composepost LABEL community SOURCES features/community/tst_composepost.cpp
  ENV ORVANE_COMMUNITY_FIXTURES=${CMAKE_CURRENT_SOURCE_DIR}/features/community/fixtures
      ORVANE_PHOTO_FIXTURES=${CMAKE_CURRENT_SOURCE_DIR}/common/fixtures)
orvane_add_test(tst_communityview LABEL community SOURCES features/community/tst_communityview.cpp LINKS orvane_shell)
orvane_add_test(tst_postdetail LABEL community SOURCES features/community/tst_postdetail.cpp LINKS orvane_shell)
orvane_add_test(tst_communityclamps LABEL community SOURCES features/community/tst_communityclamps.cpp)
