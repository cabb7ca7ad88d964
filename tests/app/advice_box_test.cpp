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
                   "GPIB-ETHERNET), or write port = COM3 into C:\\ProgramData\\Nicolet 2081\\prologix.conf (or "
                   "vxi11 = HOST for a LAN/GPIB gateway)",
                   "Aucun port d'adaptateur GPIB n'est nommé : le donner dans GPIB_PROLOGIX (COM3, ou HÔTE:1234 "
                   "pour un GPIB-ETHERNET), ou écrire port = COM3 dans C:\\ProgramData\\Nicolet 2081\\prologix.conf "
                   "(ou vxi11 = HÔTE pour une passerelle LAN/GPIB)."},
        AdviceCase{"a port held by programs named with their process",
                   "/dev/ttyUSB0 is in use by another program (minicom, process 4242): close it (a serial "
                   "terminal, another copy of this program) and try again",
                   "/dev/ttyUSB0 est utilisé par un autre programme (minicom, process 4242) : fermer celui-ci (un "
                   "terminal série, une autre copie de ce programme) et recommencer."},
        AdviceCase{"a port ModemManager is trying",
                   "/dev/ttyACM0 is in use by another program (ModemManager, process 612): ModemManager tries every "
                   "new serial port for a few seconds after it is plugged in: wait, then try again",
                   "/dev/ttyACM0 est utilisé par un autre programme (ModemManager, process 612) : ModemManager "
                   "essaie chaque nouveau port série pendant quelques secondes après son branchement : attendre, "
                   "puis recommencer."},
        AdviceCase{"a network that stopped carrying the connection, with the system's reason",
                   "the connection to 10.0.0.5:1234 was lost: the network between this computer and the controller "
                   "stopped carrying it (Connection timed out): check the cable, the WiFi or the Bluetooth link, "
                   "that the controller is on, then try again",
                   "La connexion à 10.0.0.5:1234 a été perdue : le réseau entre cet ordinateur et le contrôleur a "
                   "cessé de la porter (Connection timed out) : vérifier le câble, le WiFi ou la liaison Bluetooth, "
                   "et que le contrôleur est allumé, puis recommencer."},
        // A gateway's lines: where one is another with more inside, each
        // keeps its own French and its own details.
        AdviceCase{"a lock kept through the whole wait: the seconds carried over",
                   "Another computer is using the recorder at gpib0,14 through the gateway 192.168.1.50 (it kept it "
                   "locked for the 10 s this computer waited): try again when its transfer is over.",
                   "Un autre ordinateur utilise l'enregistreur à gpib0,14 par la passerelle 192.168.1.50 (il l'a "
                   "gardé verrouillé pendant toute l'attente de cet ordinateur, 10 s) : recommencer quand son "
                   "transfert sera terminé."},
        AdviceCase{"a lock found in the middle of a transfer",
                   "Another computer is using the recorder at gpib0,15 through the gateway lab-gw/hpib: try again "
                   "when its transfer is over.",
                   "Un autre ordinateur utilise l'enregistreur à gpib0,15 par la passerelle lab-gw/hpib : "
                   "recommencer quand son transfert sera terminé."},
        AdviceCase{"a connection lost during a call",
                   "The connection to the gateway 127.0.0.1 was lost during device_read to gpib0,14 (closed by the "
                   "gateway): check that the gateway is on and on the network, then try again.",
                   "La connexion à la passerelle 127.0.0.1 a été perdue pendant device_read vers gpib0,14 (closed "
                   "by the gateway) : vérifier que la passerelle est allumée et sur le réseau, puis recommencer."},
        AdviceCase{"a connection lost on the way to the gateway",
                   "The connection to the gateway 127.0.0.1 was lost (the portmapper: Connection reset by peer): "
                   "check that the gateway is on and on the network, then try again.",
                   "La connexion à la passerelle 127.0.0.1 a été perdue (the portmapper: Connection reset by peer) : "
                   "vérifier que la passerelle est allumée et sur le réseau, puis recommencer."},
        AdviceCase{"an interface name the gateway refuses: the host in the example",
                   "The gateway 10.1.2.3 refuses the interface name 'gpib0' (device not accessible): give the name "
                   "it uses after a '/', such as GPIB_VXI11=10.1.2.3/hpib for an HP E2050A (gpib0 for an E5810A/B "
                   "or an ICS 8065).",
                   "La passerelle 10.1.2.3 refuse le nom d'interface 'gpib0' (device not accessible) : donner le "
                   "nom qu'elle emploie après un '/', par exemple GPIB_VXI11=10.1.2.3/hpib pour un HP E2050A "
                   "(gpib0 pour un E5810A/B ou un ICS 8065)."},
        AdviceCase{"a gateway named wrongly in a settings file",
                   "vxi11 = in the settings file names no LAN/GPIB gateway: 'TCPIP::lab-gw::gpib0' is not a "
                   "gateway's interface in VISA's form: TCPIP::HOST::INTERFACE::INTFC, such as "
                   "TCPIP::192.168.1.50::gpib0::INTFC; correct it, then try again.",
                   "Le réglage vxi11 = du fichier de réglages ne nomme aucune passerelle LAN/GPIB : "
                   "'TCPIP::lab-gw::gpib0' n'est pas l'interface d'une passerelle sous la forme de VISA : "
                   "TCPIP::HÔTE::INTERFACE::INTFC, par exemple TCPIP::192.168.1.50::gpib0::INTFC ; le corriger, "
                   "puis recommencer."},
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
