# The data root of the removal crash test, included by kill_loop.cmake: suites of our own
# around the WTK's WMADemo.jar, each with a JAR whose manifest names it. WMA_SMS registers
# the SMS push connection sms://:50000, WMA_Other none, and WMA_Same, which the check installs
# after WMA_SMS is gone, asks for the same connection.
include(${CMAKE_CURRENT_LIST_DIR}/wma_suites.cmake)
wma_suite(Sms "WMA_SMS" "MIDlet-Push-1: sms://:50000, example.sms.SMSReceive, *")
wma_suite(Other "WMA_Other")
wma_suite(Same "WMA_Same" "MIDlet-Push-1: sms://:50000, example.sms.SMSReceive, +4477*")
