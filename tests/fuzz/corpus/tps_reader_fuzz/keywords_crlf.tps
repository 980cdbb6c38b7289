lm=2
  1.5 -2e-1
-3 4E2
IMAGE=a.jpg
id=Bufo arenarum/12
SCALE=0.1
Comment=x
AGE=25.5
LM3=2
1 2 3
4 5 6
ID=Hyla_sp 12
age=3
