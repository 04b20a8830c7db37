#!/usr/bin/env python3
"""Crash-safety soak: a bot plays the game through its automation pipe, the process is killed
with SIGKILL at random moments and started again on the same data folder. After every restart
the game must reach the game scene cleanly, and everything the backend had taken before the
kill must still be there. Run through scripts/soak MINUTES."""
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# Buttons the bot leaves alone: account and settings screens would sign the player out or
# away, and that is not what this soak is about.
SKIP = re.compile(r"Settings|SignOut|LogOut|Logout|Account|Facebook|Link|Email|Share|Rate", re.I)
# Buttons that move a house's life on: buying, choosing the purpose, renovating, selling, renting.
FAVOURED = re.compile(r"Buy|Sale|Rent|Confirm|Workshop|Accept|Offer|Hire|Collect|Tier|Spec|Next|Open", re.I)


class GameGone(Exception):
    pass


class Game:
    def __init__(self, exe, data, log, seed):
        self.log = open(log, "ab")
        self.proc = subprocess.Popen(
            [exe, "--headless", "--control", "stdio", "--seed", str(seed), "--data-dir", data],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.log)

    def send(self, command):
        try:
            self.proc.stdin.write((json.dumps(command) + "\n").encode())
            self.proc.stdin.flush()
        except BrokenPipeError:
            raise GameGone("the game closed its input")

    def ask(self, command):
        self.send(command)
        line = self.proc.stdout.readline()
        if not line:
            raise GameGone(f"no answer to {command}")
        return json.loads(line)

    def kill(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()
        self.log.close()

    def quit(self):
        self.ask({"op": "quit"})
        self.proc.stdin.close()
        code = self.proc.wait(timeout=60)
        self.log.close()
        return code

    def backend(self, operation, args=None):
        a = self.ask({"op": "backend", "operation": operation, "args": args or {}})
        if not a.get("ok"):
            raise GameGone(f"backend {operation}: {a}")
        return a["reply"]

    def shown_buttons(self):
        a = self.ask({"op": "find", "component": "Button"})
        return a.get("paths", [])

    def in_gameplay(self):
        return bool(self.ask({"op": "find", "component": "GameController"}).get("paths"))

    def houses_in_progress(self):
        a = self.ask({"op": "get", "path": "/Gameplay/Canvas/HouseScreen", "component": "CurrentActiveHouses",
                      "field": "activeHouses"})
        return len(a.get("value") or [])


def snapshot(game):
    """What the backend holds now: every one of these was acknowledged."""
    data = game.backend("GetUserData")["Data"]
    return {key: entry["Value"] for key, entry in data.items()}


def balances(game):
    return game.backend("FetchPlayerInventoryAndCurrencies")["VirtualCurrency"]


def sold_count(game):
    rows = game.backend("GetLeaderboardAroundPlayer", {"statisticName": "SoldHouses", "maxResultsCount": 1})
    rows = rows.get("Leaderboard") or []
    return rows[0].get("StatValue", 0) if rows else 0


def owed_cash(game):
    """Cash of purchases kept on the device that the backend has not taken yet."""
    a = game.ask({"op": "prefs", "key": "pendingpurchases"})
    try:
        pending = json.loads(a.get("value") or "[]")
    except (TypeError, ValueError):
        return 0
    if isinstance(pending, dict):
        pending = pending.get("purchases", [])
    return sum(p.get("price", 0) for p in pending if isinstance(p, dict))


def rentals(data):
    """House IDs of the rental portfolio."""
    return set(re.findall(r"h[gr]\d+c\d_\d{6}", data.get("renthouse", "")))


def acknowledged(game):
    """Everything the backend has taken: data, balances, the sales count, and the cash still owed."""
    return {"data": snapshot(game), "balances": balances(game), "sold": sold_count(game), "owed": owed_cash(game)}


def sold_ids(data):
    """House IDs the stored portfolio and the last sale name."""
    text = " ".join(v for k, v in data.items() if k.startswith("p") or k == "lasthouse")
    return set(re.findall(r"h[gr]\d+c\d_\d{6}", text))


def check_restart(game, acked, problems):
    """The game starts cleanly and keeps what the backend took before the kill."""
    before = acked.get("data", {})
    start = time.time()
    while not game.in_gameplay():
        game.ask({"op": "advance", "seconds": 0.5})
        if time.time() - start > 120:
            problems.append("the game scene never began after a restart")
            return
    # Time for the start-up restore and the purchases kept on the device to go out.
    game.ask({"op": "advance", "seconds": 15})
    after = snapshot(game)
    sold = sold_ids(after)
    for key in before:
        if key in after:
            continue
        house_id = key.rsplit("i", 1)[0]
        if key.startswith("h") and house_id in sold:
            continue  # sold since: the sale removes its record
        problems.append(f"{key} was stored before the kill and is gone after it")
    for house in rentals(before) - rentals(after):
        problems.append(f"the rental {house} was let before the kill and is gone after it")
    for house in sold_ids(before) - sold:
        problems.append(f"the sale of {house} was stored before the kill and is gone after it")
    if acked:
        if sold_count(game) < acked["sold"]:
            problems.append(f"{acked['sold']} sales were counted before the kill and {sold_count(game)} after it")
        now = balances(game)
        # Cash only goes down at start-up by the purchases the device still owed.
        if now.get("CH", 0) < acked["balances"].get("CH", 0) - acked["owed"]:
            problems.append(f"cash was {acked['balances'].get('CH')} before the kill (owing {acked['owed']}) "
                            f"and {now.get('CH')} after it")
        if now.get("GM", 0) < acked["balances"].get("GM", 0):
            problems.append(f"gems were {acked['balances'].get('GM')} before the kill and {now.get('GM')} after it")
    houses = [k for k in after if k.startswith("h")]
    shown = game.houses_in_progress()
    if shown != len(houses):
        problems.append(f"the backend holds {len(houses)} houses and the game shows {shown}")


def tap_first(game, rng, pattern):
    """Taps one shown button whose path matches; false when there is none."""
    buttons = [b for b in game.shown_buttons() if re.search(pattern, b) and not SKIP.search(b)]
    if not buttons:
        return False
    game.ask({"op": "tap", "path": rng.choice(buttons)})
    game.ask({"op": "advance", "seconds": 0.5})
    return True


def buy(game, rng):
    """Opens the listing, buys a house and gives it a purpose."""
    tap_first(game, rng, r"/ListingButton$")
    if tap_first(game, rng, r"/Card/BuyButton$"):
        if rng.random() < 0.3 and tap_first(game, rng, r"/Select/RentButton$"):
            tap_first(game, rng, r"/Term/ConfirmButton$")
        else:
            tap_first(game, rng, r"/Select/SaleButton$")


def renovate(game, rng):
    """Opens the workshop and starts a fix or upgrade of one spec."""
    if tap_first(game, rng, r"/WorkshopButton$") and tap_first(game, rng, r"/Workshop/Specs/.*/Button$"):
        tap_first(game, rng, r"/Tiers/.*/Buy$|/ConfirmButton$")


def tap_taken(game, rng, pattern):
    """Taps one shown button whose path matches; true when it went away, its work done."""
    buttons = [b for b in game.shown_buttons() if re.search(pattern, b) and not SKIP.search(b)]
    if not buttons:
        return False
    target = rng.choice(buttons)
    game.ask({"op": "tap", "path": target})
    game.ask({"op": "advance", "seconds": 0.5})
    return target not in game.shown_buttons()


def accept_offer(game, rng, done):
    """Takes the offer the banner brings: a buyer's sells the house, a tenant's lets it."""
    houses = game.houses_in_progress()
    if tap_first(game, rng, r"/OfferBanner/AcceptButton$") and game.houses_in_progress() < houses:
        done["offers accepted"] += 1


def collect_rent(game, rng, done):
    """Opens the rentals and collects the rent of every row that has some."""
    tap_first(game, rng, r"/BottomPanel/IncomeButton$")
    for _ in range(10):
        if not tap_taken(game, rng, r"/Card/CollectButton$"):
            break
        done["rents collected"] += 1


def play(game, rng, steps, done):
    """Random play: buying, renovating, selling and letting, collecting rent, taps on
    whatever is shown, and time passing."""
    for _ in range(steps):
        roll = rng.random()
        if roll < 0.2:
            game.ask({"op": "advance", "seconds": rng.choice([0.5, 2, 10, 60, 200, 700])})
        elif roll < 0.3:
            buy(game, rng)
        elif roll < 0.4:
            renovate(game, rng)
        elif roll < 0.5:
            accept_offer(game, rng, done)
        elif roll < 0.55:
            collect_rent(game, rng, done)
        else:
            buttons = [b for b in game.shown_buttons() if not SKIP.search(b)]
            favoured = [b for b in buttons if FAVOURED.search(b)]
            if not buttons:
                game.ask({"op": "advance", "seconds": 1})
                continue
            target = rng.choice(favoured if favoured and rng.random() < 0.7 else buttons)
            game.ask({"op": "tap", "path": target})
            game.ask({"op": "advance", "seconds": 0.5})


def main():
    if len(sys.argv) != 3:
        print("usage: soak.py GAME_EXECUTABLE MINUTES", file=sys.stderr)
        return 2
    exe, minutes = sys.argv[1], float(sys.argv[2])
    rng = random.Random(int(os.environ.get("SOAK_SEED", time.time())))
    work = tempfile.mkdtemp(prefix="flipstead-soak-")
    data, log = os.path.join(work, "data"), os.path.join(work, "game.log")
    deadline = time.time() + minutes * 60
    kills, problems = 0, []
    bought, sold, let = set(), set(), set()
    done = {"offers accepted": 0, "rents collected": 0}
    try:
        game = Game(exe, data, log, rng.randrange(1 << 30))
        check_restart(game, {}, problems)
        while time.time() < deadline and not problems:
            play(game, rng, rng.randint(5, 80), done)
            acked = acknowledged(game)
            before = acked["data"]
            bought.update(k for k in before if k.startswith("h"))
            sold.update(sold_ids(before))
            let.update(rentals(before))
            # The kill lands in the middle of frames, or between two commands.
            if rng.random() < 0.7:
                game.send({"op": "advance", "seconds": rng.choice([1, 5, 30])})
                time.sleep(rng.uniform(0, 0.05))
            game.kill()
            kills += 1
            game = Game(exe, data, log, rng.randrange(1 << 30))
            check_restart(game, acked, problems)
        if not problems:
            code = game.quit()
            if code != 0:
                problems.append(f"the last session ended with exit code {code}")
        else:
            game.kill()
    except GameGone as e:
        problems.append(str(e))
    print(f"soak: {kills} kills survived in {minutes:g} minutes" if not problems
          else f"soak: failed after {kills} kills")
    print(f"soak: {len(bought)} houses stored, {len(sold)} sold and {len(let)} let along the way; "
          f"{done['offers accepted']} offers accepted, {done['rents collected']} rents collected")
    for p in problems:
        print("soak: " + p)
    if problems:
        print(f"soak: the data folder and the game's log are kept in {work}")
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
