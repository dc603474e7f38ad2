# Dummy build settings. Copy to config/build-settings.cmake (never committed)
# and put the real values there. An empty value disables that service.
set(PAGEWICK_DROPBOX_APP_KEY "" CACHE STRING "Dropbox application key")
set(PAGEWICK_DROPBOX_APP_SECRET "" CACHE STRING "Dropbox application secret")
# The loopback port registered with Dropbox for the link's return (http://127.0.0.1:PORT/callback).
# Empty: Dropbox shows a code after the link and the user pastes it into Pagewick.
set(PAGEWICK_DROPBOX_REDIRECT_PORT "" CACHE STRING "Dropbox redirect port on the loopback address")
set(PAGEWICK_SUGARSYNC_APP_ID "" CACHE STRING "SugarSync application id")
set(PAGEWICK_SUGARSYNC_ACCESS_KEY "" CACHE STRING "SugarSync access key")
set(PAGEWICK_SUGARSYNC_PRIVATE_KEY "" CACHE STRING "SugarSync private access key")
set(PAGEWICK_BOX_API_KEY "" CACHE STRING "Box client id")
set(PAGEWICK_BOX_CLIENT_SECRET "" CACHE STRING "Box client secret")
# No recovery key: such a build makes no recovery code and accepts none.
set(PAGEWICK_RECOVERY_KEY "" CACHE STRING "Key for password-recovery codes")
set(PAGEWICK_SUPPORT_EMAIL "support@pagewick.invalid" CACHE STRING "Support e-mail address")
set(PAGEWICK_WEB_URL "https://pagewick.invalid/" CACHE STRING "Maker's web address")
set(PAGEWICK_STORE_URL "https://pagewick.invalid/rate" CACHE STRING "Rating address")
set(PAGEWICK_STRONGBIN_STORE_URL "" CACHE STRING "Store page of Strongbin Pro")
set(PAGEWICK_ECHOLOT_STORE_URL "" CACHE STRING "Store page of Echolot")
set(PAGEWICK_LONGHAUL_STORE_URL "" CACHE STRING "Store page of Longhaul")
set(PAGEWICK_LEGACY_AES_PASSPHRASE "" CACHE STRING "Passphrase of the legacy encrypted-file check")
