orvane_add_test(tst_notificationlinks LABEL notifications SOURCES features/notifications/tst_notificationlinks.cpp)
# Hosts the sheet in the main window with every area, as the application does.
orvane_add_test(tst_notificationssheet LABEL notifications SOURCES features/notifications/tst_notificationssheet.cpp
  LINKS orvane_areas)
