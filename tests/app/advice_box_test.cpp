// What the window's box after the driver's four error boxes says: the French
// of each advice line the program knows, with the line's own details (paths,
// ports, users, the system's reason) carried over; an unknown line as it is;
// no box without advice.
#include "app/advice_box.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "gpib/failure_advice.h"

namespace {

using app::AdviceBoxText;

struct AdviceCase {
  const char* what;
  std::string advice;              // the English line, as stderr shows it
  std::optional<std::string> box;  // the box's text; none for no box
};

void PrintTo(const AdviceCase& c, std::ostream* out) { *out << c.what; }

class AdviceBox : public ::testing::TestWithParam<AdviceCase> {};

TEST_P(AdviceBox, SaysTheSameCauseInTheWindowsLanguage) {
  const AdviceCase& c = GetParam();
  EXPECT_EQ(AdviceBoxText(c.advice), c.box);
}

const std::string kUnknown =
    "The VXI-11 gateway at 192.0.2.7 has no instrument gpib0,14: check its configuration page.";

INSTANTIATE_TEST_SUITE_P(
    Lines, AdviceBox,
    ::testing::Values(
        AdviceCase{"no listener",
                   "No instrument answers at GPIB address 14: check that the Nicolet 2081 is switched on, set to "
                   "address 14, and that the GPIB cable is plugged in at both ends.",
                   "Aucun instrument ne répond à l'adresse GPIB 14 : vérifier que le Nicolet 2081 est allumé, réglé "
                   "sur l'adresse 14, et que le câble GPIB est branché aux deux bouts."},
        AdviceCase{"no board 0, Linux",
                   "There is no GPIB board 0: check that the card is in place and that the GPIB configuration "
                   "declares it as board 0 (minor = 0 in gpib.conf), then run sudo gpib_config --minor 0.",
                   "Il n'y a pas de carte GPIB 0 : vérifier que la carte est en place et que la configuration GPIB "
                   "la déclare comme carte 0 (minor = 0 dans gpib.conf), puis lancer sudo gpib_config --minor 0."},
        AdviceCase{"no board 0, Windows",
                   "There is no GPIB board 0: check that the card is in place and that the configuration utility of "
                   "its driver (NI MAX for a National Instruments card) lists it as GPIB0, then try again.",
                   "Il n'y a pas de carte GPIB 0 : vérifier que la carte est en place et que l'utilitaire de "
                   "configuration de son pilote (NI MAX pour une carte National Instruments) la montre comme GPIB0, "
                   "puis recommencer."},
        AdviceCase{"no driver, two listed",
                   "No GPIB driver is installed: install linux-gpib (libgpib.so.0) or NI-488.2 for Linux "
                   "(libni4882.so), or set GPIB_PROLOGIX to the port of a Prologix-compatible adapter, then try "
                   "again.",
                   "Aucun pilote GPIB n'est installé : installer linux-gpib (libgpib.so.0) ou NI-488.2 for Linux "
                   "(libni4882.so), ou régler GPIB_PROLOGIX sur le port d'un adaptateur compatible Prologix, puis "
                   "recommencer."},
        AdviceCase{"no driver, three listed: the last 'or' is the one",
                   "No GPIB driver is installed: install a, b or c, or set GPIB_PROLOGIX to the port of a "
                   "Prologix-compatible adapter, then try again.",
                   "Aucun pilote GPIB n'est installé : installer a, b ou c, ou régler GPIB_PROLOGIX sur le port d'un "
                   "adaptateur compatible Prologix, puis recommencer."},
        AdviceCase{"a forced driver that is missing while another is there",
                   "GPIB_ADAPTER_BACKEND=ni allows only NI-488.2 for Linux (libni4882.so), which cannot be loaded, "
                   "while linux-gpib (libgpib.so.0) is installed: unset GPIB_ADAPTER_BACKEND (or set it to "
                   "linux-gpib), then try again.",
                   "GPIB_ADAPTER_BACKEND=ni n'autorise que NI-488.2 for Linux (libni4882.so), qui ne peut pas être "
                   "chargé, alors que linux-gpib (libgpib.so.0) est installé : retirer GPIB_ADAPTER_BACKEND (ou le "
                   "régler sur linux-gpib), puis recommencer."},
        AdviceCase{"no Prologix port",
                   "Set GPIB_PROLOGIX to the adapter's port (/dev/ttyUSB0, or HOST:1234 for a GPIB-ETHERNET), or "
                   "plug it in, then try again.",
                   "Régler GPIB_PROLOGIX sur le port de l'adaptateur (/dev/ttyUSB0, ou HÔTE:1234 pour un "
                   "GPIB-ETHERNET), ou brancher l'adaptateur, puis recommencer."},
        AdviceCase{"configuration file in the other place: each path where it belongs",
                   "linux-gpib looks for its configuration file in /usr/local/etc/gpib.conf, but it is in "
                   "/etc/gpib.conf: copy it there (sudo cp /etc/gpib.conf /usr/local/etc/gpib.conf) or set "
                   "IB_CONFIG=/etc/gpib.conf.",
                   "linux-gpib cherche son fichier de configuration dans /usr/local/etc/gpib.conf, mais il est dans "
                   "/etc/gpib.conf : l'y copier (sudo cp /etc/gpib.conf /usr/local/etc/gpib.conf) ou régler "
                   "IB_CONFIG=/etc/gpib.conf."},
        AdviceCase{"unreadable configuration, with the system's reason",
                   "linux-gpib cannot read its configuration file /etc/gpib.conf (Permission denied): let every "
                   "user read it (sudo chmod a+r /etc/gpib.conf).",
                   "linux-gpib ne peut pas lire son fichier de configuration /etc/gpib.conf (Permission denied) : "
                   "le rendre lisible par tous (sudo chmod a+r /etc/gpib.conf)."},
        // The same detail twice must be the same text; a line that differs
        // there is not that line.
        AdviceCase{"a repeated detail that differs",
                   "linux-gpib cannot read its configuration file /etc/gpib.conf (Permission denied): let every "
                   "user read it (sudo chmod a+r /etc/other.conf).",
                   "linux-gpib cannot read its configuration file /etc/gpib.conf (Permission denied): let every "
                   "user read it (sudo chmod a+r /etc/other.conf)."},
        AdviceCase{"a configuration without board 0",
                   "/etc/gpib.conf declares no board 0: give the card's interface section minor = 0 (see "
                   "gpib.conf(5)), then run sudo gpib_config --minor 0.",
                   "/etc/gpib.conf ne déclare pas de carte 0 : donner minor = 0 à la section interface de la carte "
                   "(voir gpib.conf(5)), puis lancer sudo gpib_config --minor 0."},
        AdviceCase{"not in the device's group",
                   "Permission denied on /dev/gpib0, which belongs to the group gpib: add marie to it (sudo adduser "
                   "marie gpib), then log out and log in again.",
                   "Accès refusé à /dev/gpib0, qui appartient au groupe gpib : y ajouter marie (sudo adduser marie "
                   "gpib), puis fermer la session et la rouvrir."},
        AdviceCase{"no group gpib yet",
                   "Permission denied on /dev/gpib0, which belongs to the group root with mode 0600: make a group "
                   "gpib (sudo groupadd gpib), give it the device with linux-gpib's udev rule "
                   "(KERNEL==\"gpib[0-9]*\", MODE=\"0660\", GROUP=\"gpib\" in "
                   "/etc/udev/rules.d/98-gpib-generic.rules, then sudo udevadm trigger), add marie to it (sudo "
                   "adduser marie gpib), then log out and log in again.",
                   "Accès refusé à /dev/gpib0, qui appartient au groupe root avec les droits 0600 : créer un groupe "
                   "gpib (sudo groupadd gpib), lui donner le périphérique par la règle udev de linux-gpib "
                   "(KERNEL==\"gpib[0-9]*\", MODE=\"0660\", GROUP=\"gpib\" dans "
                   "/etc/udev/rules.d/98-gpib-generic.rules, puis sudo udevadm trigger), y ajouter marie (sudo "
                   "adduser marie gpib), puis fermer la session et la rouvrir."},
        AdviceCase{"no kernel driver",
                   "/dev/gpib0 is missing: no GPIB kernel driver is loaded (/proc/devices has no gpib entry); load "
                   "your card's kernel module (sudo modprobe tnt4882 for NI's PCI cards, ni_usb_gpib for NI's USB "
                   "adapters), then run sudo gpib_config --minor 0.",
                   "/dev/gpib0 manque : aucun pilote GPIB du noyau n'est chargé (/proc/devices n'a pas d'entrée "
                   "gpib) ; charger le module du noyau de la carte (sudo modprobe tnt4882 pour les cartes PCI de NI, "
                   "ni_usb_gpib pour ses adaptateurs USB), puis lancer sudo gpib_config --minor 0."},
        AdviceCase{"a board not set up",
                   "GPIB board 0 (/dev/gpib0) opens, but linux-gpib has not set it up: run sudo gpib_config --minor "
                   "0 (after every start of the machine, once the card's module is loaded).",
                   "La carte GPIB 0 (/dev/gpib0) s'ouvre, mais linux-gpib ne l'a pas mise en service : lancer sudo "
                   "gpib_config --minor 0 (à chaque démarrage de la machine, une fois le module de la carte "
                   "chargé)."},
        AdviceCase{"NI-488.2 without its board",
                   "NI-488.2 for Linux cannot use GPIB board 0: see whether NI's own tools find the card "
                   "(gpibexplorer should list it as GPIB0; nipcibrd lists NI's PCI cards) and whether NI's kernel "
                   "drivers are installed for the running kernel, then try again.",
                   "NI-488.2 pour Linux ne peut pas utiliser la carte GPIB 0 : voir si les outils de NI trouvent la "
                   "carte (gpibexplorer doit la montrer comme GPIB0 ; nipcibrd liste les cartes PCI de NI) et si les "
                   "pilotes de NI sont installés pour le noyau en marche, puis recommencer."},
        AdviceCase{"a serial port that is not there",
                   "/dev/ttyUSB3 does not exist: plug in the GPIB adapter, or name its port in GPIB_PROLOGIX (USB "
                   "adapters are listed under /dev/serial/by-id/)",
                   "/dev/ttyUSB3 n'existe pas : brancher l'adaptateur GPIB, ou nommer son port dans GPIB_PROLOGIX "
                   "(les adaptateurs USB sont listés sous /dev/serial/by-id/)."},
        AdviceCase{"a COM port that is not there",
                   "COM7 does not exist: plug in the GPIB adapter, and look up its port under Ports (COM & LPT) in "
                   "the Device Manager",
                   "COM7 n'existe pas : brancher l'adaptateur GPIB, et chercher son port sous Ports (COM et LPT) "
                   "dans le Gestionnaire de périphériques."},
        AdviceCase{"a port of the group dialout",
                   "permission denied on /dev/ttyACM0: add your user to the group dialout (sudo adduser $USER "
                   "dialout), then log out and log in again",
                   "Accès refusé à /dev/ttyACM0 : ajouter votre utilisateur au groupe dialout (sudo adduser $USER "
                   "dialout), puis fermer la session et la rouvrir."},
        AdviceCase{"a gateway that refuses",
                   "192.168.1.20:1234 refuses the connection: check that it is a Prologix GPIB-ETHERNET controller "
                   "(port 1234) and that no other program is connected to it",
                   "192.168.1.20:1234 refuse la connexion : vérifier que c'est un contrôleur Prologix GPIB-ETHERNET "
                   "(port 1234) et qu'aucun autre programme n'y est connecté."},
        AdviceCase{"something else on the port, quoted",
                   "/dev/ttyUSB0 answers \"GPS 1.2\\n\", not as a Prologix-compatible GPIB controller: name the "
                   "port of the GPIB adapter instead",
                   "/dev/ttyUSB0 répond \"GPS 1.2\\n\", mais pas comme un contrôleur GPIB compatible Prologix : "
                   "nommer plutôt le port de l'adaptateur GPIB."},
        AdviceCase{"an old AR488",
                   "/dev/ttyACM0: the AR488 there runs firmware 0.49.14, which raises EOI after the last byte it "
                   "writes instead of with it, so the recorder would never take a command: update the AR488 to "
                   "version 0.51.26 or later",
                   "/dev/ttyACM0 : l'AR488 qui s'y trouve a le micrologiciel 0.49.14, qui signale EOI après le "
                   "dernier octet écrit au lieu de le faire avec lui, si bien que l'enregistreur ne prendrait jamais "
                   "de commande : mettre l'AR488 à jour en version 0.51.26 ou plus récente."},
        AdviceCase{"no port named on Windows",
                   "no GPIB adapter port is named: set GPIB_PROLOGIX to it (COM3, or HOST:1234 for a "
                   "GPIB-ETHERNET), or write port = COM3 into C:\\ProgramData\\Nicolet 2081\\prologix.conf",
                   "Aucun port d'adaptateur GPIB n'est nommé : le donner dans GPIB_PROLOGIX (COM3, ou HÔTE:1234 "
                   "pour un GPIB-ETHERNET), ou écrire port = COM3 dans C:\\ProgramData\\Nicolet 2081\\prologix.conf."},
        // A driver may have lines the program has never heard of.
        AdviceCase{"an unknown line", kUnknown, kUnknown},
        AdviceCase{"a known line with more after it",
                   "/dev/gpib0 cannot be opened (Input/output error). Also look at dmesg.",
                   "/dev/gpib0 cannot be opened (Input/output error). Also look at dmesg."},
        AdviceCase{"no advice", "", std::nullopt}));

// The program's own lines on this platform are known, whatever the drivers
// add: a change of their English must come with its French.
TEST(AdviceBoxOfThisPlatform, KnowsTheProgramsOwnLines) {
  for (const std::string line : {gpib::kAdviceNoListener, gpib::kAdviceNoBoard}) {
    const auto box = AdviceBoxText(line);
    ASSERT_TRUE(box.has_value()) << line;
    EXPECT_NE(*box, line);
    EXPECT_NE(box->find(" : "), std::string::npos) << *box;
  }
}

}  // namespace
