orvane_add_test(tst_deadlinerow LABEL library SOURCES features/library/tst_deadlinerow.cpp ENV TZ=Asia/Shanghai)
orvane_add_test(tst_deadlinesstore LABEL library SOURCES features/library/tst_deadlinesstore.cpp)
orvane_add_test(tst_deadlinesview LABEL library SOURCES features/library/tst_deadlinesview.cpp LINKS orvane_shell)
orvane_add_test(tst_deadlinesapi LABEL library SOURCES features/library/tst_deadlinesapi.cpp)
orvane_add_test(tst_notebooksapi LABEL library SOURCES features/library/tst_notebooksapi.cpp)
orvane_add_test(tst_notebookpage LABEL library SOURCES features/library/tst_notebookpage.cpp)
orvane_add_test(tst_notebookeditorstore LABEL library SOURCES features/library/tst_notebookeditorstore.cpp
  ENV ORVANE_PHOTO_FIXTURES=${CMAKE_CURRENT_SOURCE_DIR}/common/fixtures)
orvane_add_test(tst_notebooksview LABEL library SOURCES features/library/tst_notebooksview.cpp LINKS orvane_shell)
# The editor's web page, in a real web engine: offscreen, without the engine's sandbox (the tests
# run as root). The sanitizer settings the engine's own code needs are compiled in (WEB_ENGINE),
# not given here, so a run started by hand is the run CTest makes.
set(ORVANE_WEB_TEST_ENV QTWEBENGINE_DISABLE_SANDBOX=1)
# The page itself, linked.
orvane_add_test(tst_notebookeditorview LABEL notebook-web SOURCES features/library/tst_notebookeditorview.cpp
  LINKS orvane_notebook_web orvane_shell ENV ${ORVANE_WEB_TEST_ENV} WEB_ENGINE)
# The page's library loaded by the screen, as the app loads it: built first but not linked, so
# in an executable of its own (the one above links it).
orvane_add_test(tst_notebookwebmodule LABEL notebook-loading SOURCES features/library/tst_notebookwebmodule.cpp
  LINKS orvane_library orvane_shell ENV ${ORVANE_WEB_TEST_ENV} WEB_ENGINE)
add_dependencies(tst_notebookwebmodule orvane_notebook_web)
# The same without the variable, as the client started directly: run as root (as here), the page's
# library must turn the sandbox off itself, or the engine ends the process.
set(ORVANE_WEB_TEST_ENV_UNSET ${ORVANE_WEB_TEST_ENV})
list(REMOVE_ITEM ORVANE_WEB_TEST_ENV_UNSET QTWEBENGINE_DISABLE_SANDBOX=1)
orvane_add_test_run(tst_notebookwebmodule_unset tst_notebookwebmodule LABEL notebook-loading
  WRAPPER ${CMAKE_COMMAND} -E env --unset=QTWEBENGINE_DISABLE_SANDBOX ENV ${ORVANE_WEB_TEST_ENV_UNSET})
# The leak check of an executable that shows web pages still reports what our code loses in code
# the engine calls.
orvane_add_test(tst_webleakcheck LABEL notebook-web SOURCES features/library/tst_webleakcheck.cpp
  LINKS Qt6::WebEngineCore ENV ${ORVANE_WEB_TEST_ENV} WEB_ENGINE)
orvane_add_test(tst_pendingresourcefile LABEL library SOURCES features/library/tst_pendingresourcefile.cpp)
orvane_add_test(tst_resourcesstore LABEL library SOURCES features/library/tst_resourcesstore.cpp)
orvane_add_test(tst_resourcesview LABEL library SOURCES features/library/tst_resourcesview.cpp LINKS orvane_shell)
orvane_add_test(tst_libraryshortcuts LABEL library SOURCES features/library/tst_libraryshortcuts.cpp LINKS orvane_shell)
orvane_add_test(tst_notebookclamps LABEL library SOURCES features/library/tst_notebookclamps.cpp)
