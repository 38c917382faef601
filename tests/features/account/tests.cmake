orvane_add_test(tst_login LABEL account SOURCES features/account/tst_login.cpp)
orvane_add_test(tst_authfield LABEL account SOURCES features/account/tst_authfield.cpp)
orvane_add_test(tst_moodlecourseselector LABEL account SOURCES features/account/tst_moodlecourseselector.cpp)
orvane_add_test(tst_profileavatar LABEL account SOURCES features/account/tst_profileavatar.cpp)
orvane_add_test(tst_moodleconnect LABEL account SOURCES features/account/tst_moodleconnect.cpp)
# These two host the account screens in the shell, as the window does.
orvane_add_test(tst_profileform LABEL account SOURCES features/account/tst_profileform.cpp LINKS orvane_shell)
orvane_add_test(tst_onboarding LABEL account SOURCES features/account/tst_onboarding.cpp LINKS orvane_shell
  ENV ORVANE_PHOTO_FIXTURES=${CMAKE_CURRENT_SOURCE_DIR}/common/fixtures)
orvane_add_test(tst_accountapi LABEL account SOURCES features/account/tst_accountapi.cpp)
orvane_add_test(tst_moodlesettingsstore LABEL account SOURCES features/account/tst_moodlesettingsstore.cpp)
orvane_add_test(tst_moodlesettingssheet LABEL account SOURCES features/account/tst_moodlesettingssheet.cpp
  LINKS orvane_shell ENV TZ=Asia/Shanghai)
orvane_add_test(tst_settingsview LABEL account SOURCES features/account/tst_settingsview.cpp LINKS orvane_shell
  ENV TZ=Asia/Shanghai)
orvane_add_test(tst_plantexts LABEL account SOURCES features/account/tst_plantexts.cpp ENV TZ=Asia/Shanghai)
