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
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/config-orvaneapi)
orvane_add_test(tst_orvaneapi LABEL network SOURCES network/tst_orvaneapi.cpp
  ENV XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/config-orvaneapi)
orvane_add_test(tst_catalogue LABEL network SOURCES network/tst_catalogue.cpp)
orvane_add_test(tst_apiconfig LABEL network SOURCES network/tst_apiconfig.cpp)
orvane_add_test(tst_sseparser LABEL network SOURCES network/tst_sseparser.cpp)
orvane_add_test(tst_streams LABEL network SOURCES network/tst_streams.cpp)
orvane_add_test(tst_loader LABEL network SOURCES network/tst_loader.cpp)

# The configure-time rule for the service base URL: tokens leave this machine only over https.
foreach(case IN ITEMS
    "https-remote|https://study.example.edu/api/v1|"
    "http-ipv4-loopback|http://127.0.0.1:8765/api/v1|"
    "http-other-loopback|http://127.8.9.10/api/v1|"
    "http-ipv6-loopback|http://[::1]:8765/api/v1|"
    "http-localhost|http://LocalHost:8765/api/v1|"
    "http-remote|http://study.example.edu/api/v1|in the clear"
    "http-private-address|http://10.0.0.1/api/v1|in the clear"
    "http-loopback-lookalike|http://127.0.0.1.example.edu/api/v1|in the clear"
    "http-localhost-lookalike|http://localhost.example.edu/api/v1|in the clear"
    "http-user-info|http://127.0.0.1@study.example.edu/api/v1|in the clear"
    "other-scheme|ftp://study.example.edu/api/v1|must use https"
    "no-host|http:///api/v1|not an absolute URL")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 label)
  list(GET fields 1 url)
  list(GET fields 2 refusal)
  add_test(NAME settings_service_url_${label}
    COMMAND ${CMAKE_COMMAND} -DORVANE_SERVICE_BASE_URL=${url} -P ${PROJECT_SOURCE_DIR}/cmake/Settings.cmake)
  set_tests_properties(settings_service_url_${label} PROPERTIES LABELS network)
  if(refusal)
    # The refusal's words appear only in the fatal error that stops the configuration.
    # CMake wraps the message, so any run of blanks may be a line break.
    string(REPLACE " " "[ \n]+" refusal "${refusal}")
    set_tests_properties(settings_service_url_${label} PROPERTIES PASS_REGULAR_EXPRESSION "${refusal}")
  endif()
endforeach()
