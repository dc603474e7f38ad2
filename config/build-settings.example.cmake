# Dummy build settings. Copy to config/build-settings.cmake (never committed)
# and put the real values there. An empty value disables that service.
set(PAGEWICK_DROPBOX_APP_KEY "" CACHE STRING "Dropbox application key")
set(PAGEWICK_DROPBOX_APP_SECRET "" CACHE STRING "Dropbox application secret")
set(PAGEWICK_SUGARSYNC_APP_ID "" CACHE STRING "SugarSync application id")
set(PAGEWICK_SUGARSYNC_ACCESS_KEY "" CACHE STRING "SugarSync access key")
set(PAGEWICK_SUGARSYNC_PRIVATE_KEY "" CACHE STRING "SugarSync private access key")
set(PAGEWICK_BOX_API_KEY "" CACHE STRING "Box API key")
# No recovery key: such a build makes no recovery code and accepts none.
set(PAGEWICK_RECOVERY_KEY "" CACHE STRING "Key for password-recovery codes")
set(PAGEWICK_SUPPORT_EMAIL "support@pagewick.invalid" CACHE STRING "Support e-mail address")
set(PAGEWICK_WEB_URL "https://pagewick.invalid/" CACHE STRING "Maker's web address")
set(PAGEWICK_STORE_URL "https://pagewick.invalid/rate" CACHE STRING "Rating address")
