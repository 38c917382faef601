# Settings of the build. The defaults point at the bundled local study service, so a plain
# build runs against it; a build for a real service overrides them with -D on the command line.
set(ORVANE_SERVICE_BASE_URL "http://127.0.0.1:8765/api/v1" CACHE STRING "Service base URL, ending in /api/v1")
set(ORVANE_STORAGE_DOMAIN "127.0.0.1" CACHE STRING "Object-storage domain that uploads and media must use")
set(ORVANE_STAFF_MAIL_DOMAIN "fengda.edu.cn" CACHE STRING "The school's staff mail domain")
set(ORVANE_STUDENT_MAIL_DOMAIN "stu.fengda.edu.cn" CACHE STRING "The school's student mail domain")
set(ORVANE_SUPPORT_ADDRESS "orvane-support@fengda.edu.cn" CACHE STRING "Support e-mail address")
set(ORVANE_MOODLE_HOST "127.0.0.1:8765" CACHE STRING "Host (and port) of the school's Moodle site")
set(ORVANE_BUILD_NUMBER "" CACHE STRING "Build number shown after the version, e.g. 45 gives \"0.1.0 (45)\"")
set(ORVANE_PROGRAMMES "药学|临床药学|药物制剂" CACHE STRING "The three programme names offered at onboarding, separated by |")
set(ORVANE_YEAR_LABELS "大一|大二|大三|大四" CACHE STRING "The four year-of-study labels, first to fourth year, separated by |")
