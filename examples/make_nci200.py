#!/usr/bin/python3
"""Write the sample data set: 200 molecules and a descriptor file to train a first map on.

The molecules are the 200 records of Data/NCI/first_200.props.sdf from Debian's rdkit-data
package (a subset of the NCI open database shipped with RDKit), copied unchanged to
nci200.sdf. nci200.svm holds one line per record, in the same order: the record number as
label, then twelve physico-chemical descriptors computed with RDKit, indices 1 to 12:

   1 molecular weight          5 H-bond acceptors          9 heavy atoms
   2 Crippen logP              6 rotatable bonds          10 fraction of sp3 carbons
   3 Crippen molar refractivity 7 rings                   11 heteroatoms
   4 H-bond donors              8 aromatic rings          12 topological polar surface area

Every value is written, zeros included, so every line ends with index 12.
Needs python3-rdkit and rdkit-data:  /usr/bin/python3 examples/make_nci200.py
"""
import os
import shutil
import subprocess

from rdkit import Chem
from rdkit.Chem import Crippen, Descriptors, Lipinski, rdMolDescriptors

HERE = os.path.dirname(os.path.abspath(__file__))

DESCRIPTORS = [
    Descriptors.MolWt,
    Crippen.MolLogP,
    Crippen.MolMR,
    Lipinski.NumHDonors,
    Lipinski.NumHAcceptors,
    Lipinski.NumRotatableBonds,
    rdMolDescriptors.CalcNumRings,
    rdMolDescriptors.CalcNumAromaticRings,
    Lipinski.HeavyAtomCount,
    rdMolDescriptors.CalcFractionCSP3,
    rdMolDescriptors.CalcNumHeteroatoms,
    rdMolDescriptors.CalcTPSA,
]


def source_sdf():
    files = subprocess.run(["dpkg", "-L", "rdkit-data"], capture_output=True, text=True,
                           check=True).stdout.split()
    return next(f for f in files if f.endswith("/Data/NCI/first_200.props.sdf"))


def svm_line(number, mol):
    values = ["%.6g" % float(f(mol)) for f in DESCRIPTORS]
    return " ".join([str(number)] + ["%d:%s" % (i + 1, v) for i, v in enumerate(values)])


def main():
    sdf = source_sdf()
    mols = list(Chem.SDMolSupplier(sdf))
    if any(m is None for m in mols):
        raise SystemExit("a record of %s does not parse" % sdf)
    shutil.copyfile(sdf, os.path.join(HERE, "nci200.sdf"))
    with open(os.path.join(HERE, "nci200.svm"), "w") as out:
        for number, mol in enumerate(mols, start=1):
            out.write(svm_line(number, mol) + "\n")


if __name__ == "__main__":
    main()
