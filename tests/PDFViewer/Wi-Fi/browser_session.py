#!/usr/bin/python3
"""Drives the transfer page in headless Chromium through WebDriver.

Loads the page, waits for the expected entries, uploads a file, downloads one,
deletes one; optionally saves a screenshot. Exits non-zero with a reason on failure.
Talks only to the given loopback address.
"""
import argparse
import os
import sys
import tempfile
import time

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

TIMEOUT = 30


def browser(download_dir, profile_dir, width, height):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-dev-shm-usage", "--user-data-dir=" + profile_dir,
                 "--window-size=%d,%d" % (width, height)):
        options.add_argument(flag)
    options.add_experimental_option("prefs", {
        "download.default_directory": download_dir,
        "download.prompt_for_download": False,
        "safebrowsing.enabled": False,
    })
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": download_dir})
    return driver


def labels(driver):
    # Read in one step: the list may be rebuilt between two WebDriver calls.
    return driver.execute_script(
        "return [...document.querySelectorAll('#tree .label')].map((e) => e.textContent);")


def row_for(driver, name):
    for row in driver.find_elements(By.CSS_SELECTOR, "#tree .row"):
        if row.find_element(By.CSS_SELECTOR, ".label").text == name:
            return row
    return None


def pick(driver, path):
    picker = driver.find_element(By.ID, "picker")
    driver.execute_script("arguments[0].hidden = false;", picker)
    picker.send_keys(os.path.abspath(path))
    driver.execute_script("arguments[0].hidden = true;", picker)


def upload_state(driver, name):
    # The state line of the last upload row of that name, read in one step.
    return driver.execute_script(
        "const rows = [...document.querySelectorAll('#upload-list .upload')]"
        ".filter((r) => r.querySelector('.name').textContent === arguments[0]);"
        "return rows.length ? rows[rows.length - 1].querySelector('.state').textContent : '';", name)


def wait(driver, what, condition):
    try:
        return WebDriverWait(driver, TIMEOUT).until(lambda d: condition(d))
    except TimeoutException:
        sys.exit("timed out waiting for " + what + "; the list shows " + repr(labels(driver)))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--url", required=True)
    ap.add_argument("--expect", action="append", default=[])
    ap.add_argument("--expect-folder", action="append", default=[])
    ap.add_argument("--upload")
    # A file of the upload's name appears in the library after the page has loaded; the upload
    # must then be reported as not stored, with the server's reason.
    ap.add_argument("--appear")
    ap.add_argument("--refused-upload")
    ap.add_argument("--download")
    ap.add_argument("--download-dir")
    ap.add_argument("--delete")
    ap.add_argument("--kept", action="append", default=[], help="an entry that must offer no delete button")
    ap.add_argument("--expand", action="append", default=[])
    ap.add_argument("--screenshot")
    ap.add_argument("--confirm-screenshot")
    ap.add_argument("--size", default="1100x800")
    args = ap.parse_args()
    if not args.url.startswith(("http://127.0.0.1:", "http://[::1]:")):
        sys.exit("only loopback addresses are used")

    width, height = (int(v) for v in args.size.split("x"))
    download_dir = args.download_dir or tempfile.mkdtemp()
    with tempfile.TemporaryDirectory() as profile:
        driver = browser(download_dir, profile, width, height)
        try:
            driver.get(args.url)
            for name in args.expect + args.expect_folder:
                wait(driver, "entry " + name, lambda d, n=name: n in labels(d))
            for name in args.expect_folder:
                row = row_for(driver, name)
                if row is None or row.find_elements(By.CSS_SELECTOR, "a.label") or not row.find_elements(
                        By.CSS_SELECTOR, "button.toggle"):
                    sys.exit("not shown as a folder: " + name)

            for name in args.kept:
                row = row_for(driver, name)
                if row is None:
                    sys.exit("no entry " + name)
                if row.find_elements(By.CSS_SELECTOR, "button.remove"):
                    sys.exit(name + " offers a delete button")

            if args.upload:
                pick(driver, args.upload)
                name = os.path.basename(args.upload)
                wait(driver, "upload of " + name, lambda d: "Uploaded" in upload_state(d, name))
                wait(driver, "uploaded entry " + name, lambda d: name in labels(d))

            if args.refused_upload:
                if args.appear:
                    with open(args.appear, "w") as late:
                        late.write("appeared later")
                pick(driver, args.refused_upload)
                name = os.path.basename(args.refused_upload)
                wait(driver, "refusal of " + name, lambda d: "Not stored" in upload_state(d, name))
                state = upload_state(driver, name)
                if "already in the library" not in state:
                    sys.exit("the refusal does not say why: " + repr(state))
                print("refused:", state)

            if args.download:
                row = row_for(driver, args.download)
                if row is None:
                    sys.exit("no entry to download: " + args.download)
                row.find_element(By.CSS_SELECTOR, "a.label").click()
                target = os.path.join(download_dir, args.download)
                wait(driver, "download of " + args.download, lambda d: os.path.exists(target) and not any(
                    f.endswith(".crdownload") for f in os.listdir(download_dir)))

            if args.delete:
                row = row_for(driver, args.delete)
                if row is None:
                    sys.exit("no entry to delete: " + args.delete)
                ActionChains(driver).move_to_element(row).perform()
                row.find_element(By.CSS_SELECTOR, "button.remove").click()
                wait(driver, "the confirmation", lambda d: d.find_element(By.ID, "confirm").is_displayed())
                if args.confirm_screenshot:
                    driver.save_screenshot(args.confirm_screenshot)
                driver.find_element(By.ID, "confirm-delete").click()
                wait(driver, "removal of " + args.delete, lambda d: args.delete not in labels(d))

            for name in args.expand:
                row = row_for(driver, name)
                if row is not None:
                    row.find_element(By.CSS_SELECTOR, "button.toggle").click()

            if args.screenshot:
                time.sleep(0.3)  # let the last transitions settle before the picture
                driver.save_screenshot(args.screenshot)
            print("ok:", labels(driver))
        finally:
            driver.quit()


if __name__ == "__main__":
    main()
