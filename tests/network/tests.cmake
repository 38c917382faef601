orvane_add_test(tst_apierror LABEL network SOURCES network/tst_apierror.cpp)
orvane_add_test(tst_apiclient LABEL network SOURCES network/tst_apiclient.cpp)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/home-nokeyring)
orvane_add_test(tst_tokenstore_nokeyring LABEL network SOURCES network/tst_tokenstore.cpp
  ENV DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/orvane-no-bus HOME=${CMAKE_CURRENT_BINARY_DIR}/home-nokeyring)
orvane_add_test_run(tst_tokenstore_keyring tst_tokenstore_nokeyring LABEL network WRAPPER ${ORVANE_WITH_KEYRING}
  ENV ORVANE_EXPECT_KEYRING=1)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/config-session)
orvane_add_test(tst_session LABEL network SOURCES network/tst_session.cpp
  ENV XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/config-session)
orvane_add_test(tst_orvaneapi LABEL network SOURCES network/tst_orvaneapi.cpp)
orvane_add_test(tst_sseparser LABEL network SOURCES network/tst_sseparser.cpp)
orvane_add_test(tst_streams LABEL network SOURCES network/tst_streams.cpp)
orvane_add_test(tst_picturesource LABEL network SOURCES network/tst_picturesource.cpp)
