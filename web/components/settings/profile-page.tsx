"use client";

import type { ReactNode } from "react";
import { Mail, User } from "lucide-react";

import { Card, CardContent, CardHeader, CardTitle } from "@/components/ui/card";
import { Input } from "@/components/ui/input";
import { Label } from "@/components/ui/label";
import { useTauriSession } from "@/lib/auth/tauri-session";
import { useUserProfile } from "@/lib/queries/user-profile";

import { SettingsPageShell } from "./settings-page-shell";
import { UserAvatar } from "./user-avatar";

const NOT_SET = "Non renseigné";

/** /settings/profile: who is signed in, and with which kind of account. */
export function ProfilePage() {
  const { session } = useTauriSession();
  const profile = useUserProfile();
  const user = session?.user;
  const authMethod = profile.data?.authMethod;

  return (
    <SettingsPageShell title="Profil" subtitle="Informations de votre compte">
      <div className="space-y-6">
        <div className="flex justify-center">
          <UserAvatar name={user?.name} email={user?.email} image={user?.image} size={96} />
        </div>
        <Card>
          <CardHeader>
            <CardTitle className="text-base">Informations du profil</CardTitle>
          </CardHeader>
          <CardContent className="space-y-4">
            <div className="space-y-2">
              <Label htmlFor="profile-name">Nom complet</Label>
              <Input id="profile-name" readOnly value={user?.name || NOT_SET} />
            </div>
            <div className="space-y-2">
              <Label htmlFor="profile-email">Email</Label>
              <Input id="profile-email" readOnly value={user?.email || NOT_SET} />
            </div>
          </CardContent>
        </Card>
        {typeof authMethod === "string" && (
          <Card className="bg-muted/40" data-testid="account-kind">
            <CardContent className="flex gap-3 p-4">
              {authMethod === "google" ? (
                <AccountKind
                  icon={<User />}
                  title="Compte Google"
                  text="Les données de votre profil proviennent de votre compte Google et ne peuvent pas être modifiées ici."
                />
              ) : (
                <AccountKind
                  icon={<Mail />}
                  title="Compte email"
                  text="Votre compte a été créé avec une adresse email et un mot de passe."
                />
              )}
            </CardContent>
          </Card>
        )}
      </div>
    </SettingsPageShell>
  );
}

function AccountKind({ icon, title, text }: { icon: ReactNode; title: string; text: string }) {
  return (
    <>
      <span className="mt-0.5 shrink-0 text-muted-foreground [&_svg]:h-5 [&_svg]:w-5 [&_svg]:stroke-[1.5]" aria-hidden>
        {icon}
      </span>
      <div>
        <p className="text-sm font-medium">{title}</p>
        <p className="text-sm text-muted-foreground">{text}</p>
      </div>
    </>
  );
}
