import { ProfilePage } from "@/components/settings/profile-page";

export default function ProfilePageRoute() {
  return <ProfilePage />;
}
